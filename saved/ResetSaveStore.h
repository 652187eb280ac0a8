// The saved-data reset: everything goes but the best score, the name and the settings; the
// default and reset-gift cosmetics are owned and equipped, shown notices are held back (the
// skins they announced are gone), and the scene reloads behind an overlay 1.5 s later. Also
// the debug action that fills the coin balance.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class ResetSaveStore : public platform::GameScript {
 public:
  static constexpr float kReloadDelay = 1.5f;
  static constexpr int kDebugMoney = 99999999;

  platform::Ref<platform::GameObject> loadingScreen;

  void Reset();
  void ReloadScene();
  void Money();
  const char* TypeName() const override { return "ResetSaveStore"; }
};
