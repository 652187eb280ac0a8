// Makes slow motion visible: at every step of a time-scale ramp it sets the chromatic
// aberration, vignette and lens distortion of the "Global Volume" profile from the time scale
// and the stored post-processing strength. The slower the game, the stronger all three.
#pragma once

#include <memory>

#include "keys/Keys.h"
#include "platform/core/GameScript.h"
#include "platform/core/PreferenceStore.h"

namespace platform {
class ChromaticAberration;
class LensDistortion;
class Vignette;
class VolumeProfile;
}  // namespace platform

class SlowMotionEffect : public platform::GameScript {
 public:
  void OnFirstFrame() override;
  const char* TypeName() const override { return "SlowMotionEffect"; }

 private:
  void SpeedChange();

  // Owned by `profile`.
  platform::ChromaticAberration* myChromaticAberration = nullptr;
  platform::LensDistortion* lensDistortion = nullptr;
  platform::Vignette* vignette = nullptr;
  std::shared_ptr<platform::VolumeProfile> profile;
  // The stored strength: a ramp steps hundreds of times a pickup, and reads it from memory.
  platform::KeptSetting<float> strength_{saved::kPostProcessing, 1.0f};
};
