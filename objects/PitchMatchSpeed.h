// Makes the music follow the game's speed: at every step of a time-scale ramp the mix's pitch
// becomes the time scale, so slow motion sounds lower and slower. While the game is paused the
// music is held instead, once per pause, and taken up again once the pause is over.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class SoundManager;

class PitchMatchSpeed : public platform::GameScript {
 public:
  // The pause menu: true when it pauses, false when it resumes.
  void Pause(bool state);

  void OnCreated() override;
  const char* TypeName() const override { return "PitchMatchSpeed"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void SpeedChange();

  bool paused = false;
  bool firstPause = true;
  bool firstResume = true;
  platform::Ref<SoundManager> soundManager;
};
