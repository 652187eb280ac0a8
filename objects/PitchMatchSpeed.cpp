// The music's pitch and pause, following the time-scale ramps.
#include "objects/PitchMatchSpeed.h"

#include <nlohmann/json.hpp>

#include "cosmetics/PlayBGMusic.h"
#include "platform/core/Engine.h"
#include "run/GameManager.h"
#include "saved/SoundManager.h"

void PitchMatchSpeed::OnCreated() {
  soundManager = GetComponent<SoundManager>();
  if (GameManager* manager = GameManager::Instance())
    manager->SpeedChanging.Subscribe<&PitchMatchSpeed::SpeedChange>(this);
}

void PitchMatchSpeed::Pause(bool state) {
  paused = state;
}

void PitchMatchSpeed::SpeedChange() {
  SoundManager* sound = soundManager.Get();
  auto* music = GetComponent<PlayBGMusic>();
  if (paused) {
    if (firstPause) {
      // The pause ramp takes the time scale to 0; the music is held rather than slowed to a stop.
      if (sound != nullptr) sound->ChangePitch(1.0f);
      if (music != nullptr) music->Pause();
      firstPause = false;
      firstResume = true;
    }
    return;
  }
  if (firstResume) {
    if (music != nullptr) music->UnPause();
    firstPause = true;
    firstResume = false;
  }
  if (sound != nullptr) sound->ChangePitch(engine().time.timeScale);
}

void PitchMatchSpeed::Describe(nlohmann::json& out) const {
  out["paused"] = paused;
  out["firstPause"] = firstPause;
  out["firstResume"] = firstResume;
}
