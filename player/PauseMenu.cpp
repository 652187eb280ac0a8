// Pausing, resuming, the pause pages and the death screen of the endless run.
#include "player/PauseMenu.h"

#include "objects/PitchMatchSpeed.h"

#include <nlohmann/json.hpp>

#include "keys/Keys.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"
#include "platform/ui/Pages.h"
#include "platform/ui/Slider.h"
#include "run/GameManager.h"

using platform::Show;
using platform::Shown;

PauseMenu::PauseMenu() = default;
PauseMenu::~PauseMenu() = default;

void PauseMenu::OnCreated() {
  // A new run is never paused. The confirmations clear the flag when they leave, but a run can
  // also be left by a scene load from outside the menu (the driver, a console command), and a
  // flag left standing would make the next run's pause key open the panel with time running.
  GameIsPaused = false;
  _controls = std::make_unique<Controls>();
  _controls->Treatfall().PauseGame()->performed.Subscribe<&PauseMenu::OnPauseKey>(this);
  if (GameManager* manager = GameManager::Instance())
    manager->GameEnded.Subscribe<&PauseMenu::OnGameEnded>(this);
  engine().application().focusLost.Subscribe<&PauseMenu::OnFocusLost>(this);
}

void PauseMenu::OnActivated() {
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Enable();
}

void PauseMenu::OnDeactivated() {
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Disable();
}

void PauseMenu::OnPauseKey(platform::CallbackContext&) {
  PauseGame();
}

void PauseMenu::OnFocusLost() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr || manager->GameOver() || GameIsPaused) return;
  // On its way back from a pause: it pauses again once the climb is over.
  if (changingSpeed) {
    pauseAfterResume_ = true;
    return;
  }
  // A frozen run (a first-run screen) has its own panel over it.
  if (engine().time.timeScale == 0.0f) return;
  Pause();
}

void PauseMenu::OnGameEnded() {
  Show(deathScreen, true);
}

void PauseMenu::PauseGame() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr || manager->GameOver()) return;
  if (!GameIsPaused) {
    Pause();
  } else if (Shown(pauseMenuUI)) {
    Resume();
  } else if (Shown(TiltConfiguration)) {
    // The calibration panel is closed by its own buttons; the key must not leave it half done.
    if (Shown(TiltCalibration)) return;
    Show(TiltConfiguration, false);
    Show(UISettings, true);
  } else {
    Show(UISettings, false);
    Show(restartConfirm, false);
    Show(quitConfirm, false);
    Show(pauseMenuUI, true);
  }
}

void PauseMenu::Pause() {
  if (changingSpeed) return;
  // The tutorial run pauses too: its hints wait on scaled time, so they stand still with it, and
  // a player who cannot reach the hidden pause button still has the pause key.
  GameManager* manager = GameManager::Instance();
  PausePitchFollower(true);
  Show(gameGUI, false);
  platform::Time& t = engine().time;
  // Already frozen (a first-run screen): nothing to ramp, and no menu over that screen.
  if (t.timeScale == 0.0f) return;
  changingSpeed = true;
  GameIsPaused = true;
  if (manager != nullptr) manager->HoldSpeedRamps(true);
  Schedule(&PauseMenu::SlowDown, kPauseFirstDelay);
  Show(pauseBackground, true);
  Show(pauseMenuUI, true);

  auto& prefs = engine().prefs();
  if (platform::Slider* s = graphicsSlider.Get()) s->SetValue(prefs.ReadFloat(saved::kPostProcessing, 1.0f));
  if (platform::Slider* s = musicSlider.Get()) s->SetValue(prefs.ReadFloat(saved::kMusicVolume, 0.6f));
  if (platform::Slider* s = sfxSlider.Get()) s->SetValue(prefs.ReadFloat(saved::kSFXVolume, 1.0f));
}

void PauseMenu::SlowDown() {
  GameManager* manager = GameManager::Instance();
  if (manager != nullptr) manager->InvokeSpeedChanging();
  // The end of the run takes time over; the death screen closes the pause pages.
  if (manager != nullptr && manager->GameOver()) return;
  platform::Time& t = engine().time;
  t.timeScale = t.timeScale - kPauseStep;
  GameManager::SetPhysicsStep(t);
  // Widened to double on purpose: from 1 the ninth step lands just below 0.1 and ends the ramp.
  if (t.timeScale >= kPauseFloor) {
    Schedule(&PauseMenu::SlowDown, kPauseStepDelay);
    changingSpeed = true;
  } else {
    t.timeScale = 0.0f;
    changingSpeed = false;
  }
}

void PauseMenu::ResumeWithoutSpeedChange() {
  for (auto* page : {&UISettings, &pauseBackground, &quitConfirm, &pauseMenuUI, &restartConfirm}) {
    Show(*page, false);
  }
  GameIsPaused = false;
  if (GameManager* manager = GameManager::Instance()) manager->HoldSpeedRamps(false);
}

void PauseMenu::Resume() {
  if (changingSpeed) return;
  changingSpeed = true;
  PausePitchFollower(false);
  Show(gameGUI, true);
  ResumeWithoutSpeedChange();
  // The run's own ramps keep waiting until the climb back is over: a slow-motion step taken on
  // the way up would end its descent at once, far below where it stood.
  if (GameManager* manager = GameManager::Instance()) manager->HoldSpeedRamps(true);
  IncreaseSpeed();
  GameManager::SetPhysicsStep(engine().time);
}

void PauseMenu::IncreaseSpeed() {
  if (GameManager* manager = GameManager::Instance()) manager->InvokeSpeedChanging();
  platform::Time& t = engine().time;
  t.timeScale = t.timeScale + kResumeStep;
  GameManager::SetPhysicsStep(t);
  // The hundredth step from 0 gives 0.9999993, above the bound, and the ramp ends at exactly 1.
  if (t.timeScale <= kResumeCeiling) {
    Schedule(&PauseMenu::IncreaseSpeed, kResumeStepDelay);
    changingSpeed = true;
  } else {
    t.timeScale = 1.0f;
    changingSpeed = false;
    if (GameManager* manager = GameManager::Instance()) manager->HoldSpeedRamps(false);
    if (pauseAfterResume_) {
      pauseAfterResume_ = false;
      OnFocusLost();
    }
  }
}

void PauseMenu::TimeScale0() {
  platform::Time& t = engine().time;
  t.timeScale = 0.0f;
  t.fixedDeltaTime = 0.0f;
}

void PauseMenu::YesQuit() {
  engine().time.timeScale = 1.0f;
  GameIsPaused = false;
  engine().LoadScene("MainMenuScreen");
  // The load happens at the end of the frame, so this is still the run being left.
  if (GameManager* manager = GameManager::Instance()) PlaytimeCounter::SavePlaytime(manager->Timer);
}

void PauseMenu::YesRestart() {
  GameIsPaused = false;
  engine().time.timeScale = 1.0f;
  engine().LoadScene(engine().ActiveSceneIndex());
  if (GameManager* manager = GameManager::Instance()) PlaytimeCounter::SavePlaytime(manager->Timer);
}

void PauseMenu::SaveSettings() {
  SaveSliders();
}

void PauseMenu::SaveSliders() {
  StartSequence(Save());
}

platform::TimedSequence PauseMenu::Save() {
  // Real time, so the writes happen on a later frame even while the game stands at 0.
  co_await platform::WaitRealSeconds(0.0);
  auto& prefs = engine().prefs();
  auto volume = [](float v) { return saved::StoredVolume(v); };
  if (platform::Slider* s = graphicsSlider.Get()) prefs.WriteFloat(saved::kPostProcessing, s->Value());
  if (platform::Slider* s = renderScaleSlider.Get()) prefs.WriteFloat(saved::kRenderScale, s->Value());
  if (platform::Slider* s = musicSlider.Get()) prefs.WriteFloat(saved::kMusicVolume, volume(s->Value()));
  if (platform::Slider* s = sfxSlider.Get()) prefs.WriteFloat(saved::kSFXVolume, volume(s->Value()));
  if (platform::Slider* s = UIScale.Get()) prefs.WriteFloat(saved::kUISize, s->Value());
  if (platform::Slider* s = UIOpacity.Get()) prefs.WriteFloat(saved::kUIOpacity, s->Value());
}

void PauseMenu::PausePitchFollower(bool paused) {
  // The music's pitch follower sits on the sound manager's object; it pauses the music with the
  // game and resumes it on the way back.
  if (platform::GameObject* o = engine().FindWithTag("SoundManager")) {
    if (auto* follower = o->GetComponent<PitchMatchSpeed>()) follower->Pause(paused);
  }
}

void PauseMenu::Describe(nlohmann::json& out) const {
  out["GameIsPaused"] = GameIsPaused;
  out["changingSpeed"] = changingSpeed;
}
