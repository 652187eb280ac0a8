// Watches the screen's safe area (the part free of notches, rounded corners and system bars)
// and announces every change to the whole program.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/GameScript.h"
#include "platform/core/Types.h"

class SafeAreaDetection : public platform::GameScript {
 public:
  using SafeAreaChanged = platform::Event<platform::Rect>;
  // Shared by every detector and every panel; panels of a later scene subscribe again.
  static SafeAreaChanged OnSafeAreaChanged;

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "SafeAreaDetection"; }

 private:
  platform::Rect _safeArea;
};
