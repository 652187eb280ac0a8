// On the death screen: when it is shown, time drops to 0.8 and slows on to 0.65, the pause
// pages close, the in-run interface goes, and a new best score is stored. Its restart button
// starts a fresh run.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class PauseMenu;

class ScoreScript : public platform::GameScript {
 public:
  platform::Ref<PauseMenu> pauseMenu;
  platform::Ref<platform::GameObject> gameGUI;

  void OnActivated() override;
  void RestartScene();

  static constexpr float kDeathScreenTimeScale = 0.8f;

  const char* TypeName() const override { return "ScoreScript"; }
};
