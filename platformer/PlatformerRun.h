// One attempt of the platformer mode: the time survived, the end when the character falls
// below the screen (its time, the best time kept in the store, restart and main menu), and the
// pause panel that the pause action or the pause button opens (resume, restart, main menu),
// during which time stands still and the background's sounds hold.
#pragma once

#include <memory>

#include "controls/Controls.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class PlatformerMovement;
namespace platform {
class Text;
}

class PlatformerRun : public platform::GameScript {
 public:
  PlatformerRun();
  ~PlatformerRun() override;

  platform::Ref<PlatformerMovement> character;
  platform::Ref<platform::Text> timeText;   // the running time, during play
  platform::Ref<platform::GameObject> hud;  // the in-play interface: time and pause button
  platform::Ref<platform::GameObject> pausePanel;
  platform::Ref<platform::GameObject> endPanel;
  platform::Ref<platform::Text> resultText;  // "Time: 12.3 s" on the end panel
  platform::Ref<platform::Text> bestText;    // "Best: 20.1 s" or "New best!"

  // Scaled seconds since the attempt began; it stands still while paused.
  float Timer = 0.0f;
  bool Over() const { return over_; }
  bool Paused() const { return paused_; }

  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  // The attempt starts in play: both panels closed, the in-play interface shown.
  void OnFirstFrame() override;
  void OnFrame() override;

  // The pause action: opens the pause panel, or closes it.
  void PauseGame();
  void Pause();
  void Resume();
  void Restart();
  void MainMenu();
  // The character has fallen: the time is kept when it is the best, and the end panel shows.
  void EndAttempt();

  // How far below the screen's bottom edge the character's top must be before the attempt ends.
  static constexpr float kFallMargin = 0.5f;
  static constexpr float kPhysicsStep = 0.02f;

  const char* TypeName() const override { return "PlatformerRun"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void OnPauseKey(platform::CallbackContext& context);
  // The player turned away from the window: an attempt in play pauses.
  void OnFocusLost();
  bool BelowScreen() const;
  void HoldSounds(bool held);
  void Leave();

  std::unique_ptr<Controls> _controls;
  bool over_ = false;
  bool paused_ = false;
};
