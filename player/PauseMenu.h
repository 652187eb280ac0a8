// The endless run's pause menu: pausing and resuming by ramping the time scale (down to 0 in
// steps of 0.1, back up to 1 in steps of 0.01, each step announced through the run's
// SpeedChanging), the pause panel with its settings page and its quit and restart
// confirmations, stepping back one page with the pause key, and the death screen at the end
// of the run.
#pragma once

#include <memory>

#include "controls/Controls.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace platform {
class Slider;
}

class PauseMenu : public platform::GameScript {
 public:
  PauseMenu();
  ~PauseMenu() override;

  // Shared by every pause menu of the launch; the quit and restart confirmations clear it
  // before they leave the scene.
  static inline bool GameIsPaused = false;

  platform::Ref<platform::GameObject> pauseMenuUI;
  platform::Ref<platform::GameObject> pauseBackground;
  platform::Ref<platform::GameObject> quitConfirm;
  platform::Ref<platform::GameObject> restartConfirm;
  platform::Ref<platform::GameObject> UISettings;
  platform::Ref<platform::GameObject> deathScreen;
  platform::Ref<platform::GameObject> TiltConfiguration;
  platform::Ref<platform::GameObject> TiltCalibration;
  platform::Ref<platform::Slider> graphicsSlider;
  platform::Ref<platform::Slider> musicSlider;
  platform::Ref<platform::Slider> sfxSlider;
  platform::Ref<platform::Slider> renderScaleSlider;
  platform::Ref<platform::Slider> UIOpacity;
  platform::Ref<platform::Slider> UIScale;
  platform::Ref<platform::GameObject> gameGUI;

  // A ramp is running: pause and resume requests wait for its end.
  bool changingSpeed = false;

  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

  // The pause key: pause, resume, or one page back.
  void PauseGame();
  void Pause();
  void Resume();
  // Closes every pause page and ends the pause, leaving time alone; the run's own ramps go on
  // from where the pause held them (the death screen's way out of a pause).
  void ResumeWithoutSpeedChange();
  // One step of the pause ramp and of the resume ramp.
  void SlowDown();
  void IncreaseSpeed();
  void TimeScale0();
  void YesQuit();
  void YesRestart();
  void SaveSettings();
  void SaveSliders();
  void OnGameEnded();

  // The ramps' steps and delays; the arithmetic is in float, the bounds are compared as double.
  static constexpr float kPauseStep = 0.1f;
  static constexpr double kPauseFloor = 0.1;
  static constexpr float kPauseFirstDelay = 0.1f;
  static constexpr float kPauseStepDelay = 0.01f;
  static constexpr float kResumeStep = 0.01f;
  static constexpr double kResumeCeiling = 0.99;
  static constexpr float kResumeStepDelay = 0.005f;

  const char* TypeName() const override { return "PauseMenu"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void OnPauseKey(platform::CallbackContext& context);
  // The player turned away from the window: a run in play pauses, with its panel up for the
  // return; the death screen, a pause already up and a frozen first-run screen stay as they are.
  void OnFocusLost();
  void PausePitchFollower(bool paused);
  platform::TimedSequence Save();

  std::unique_ptr<Controls> _controls;
  bool pauseAfterResume_ = false;
};
