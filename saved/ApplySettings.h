// Applies the stored graphics settings when a scene starts: the render scale, and the bloom
// strength of the "Global Volume" profile, whose volume is switched off altogether at 0. The
// post-processing slider calls SetTheBloom as it moves, the render-scale slider
// SetTheRenderScale.
#pragma once

#include <memory>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Bloom;
class VolumeProfile;
}  // namespace platform

class ApplySettings : public platform::GameScript {
 public:
  void SetTheRenderScale(float renderScale);
  void SetTheBloom(float value);

  void OnFirstFrame() override;
  const char* TypeName() const override { return "ApplySettings"; }

 private:
  std::shared_ptr<platform::VolumeProfile> profile;  // kept for the scene; the logic needs only the bloom
  platform::Bloom* bloomAdjustments = nullptr;       // owned by `profile`
};
