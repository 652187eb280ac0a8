// The robot's flash on a hit: every hit that costs a heart tints the robot's pictures (its skin
// and the invincibility glow that lights up with the same hit) hot red, fading back to their
// own colours within a fifth of a second, so a hit reads at a glance on any skin.
#pragma once

#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {
class SpriteRenderer;
}

class HitFlash : public platform::GameScript {
 public:
  // Scaled seconds from the hit to the pictures' own colours.
  float duration = 0.2f;
  platform::Color hitColor{1.0f, 0.28f, 0.28f, 1.0f};
  std::vector<platform::Ref<platform::SpriteRenderer>> pictures;

  void Flash();
  // How far the flash still is from its end: 1 at the hit, 0 once over.
  float Strength() const { return duration > 0.0f ? left_ / duration : 0.0f; }

  void OnFirstFrame() override;
  void OnFrame() override;
  const char* TypeName() const override { return "HitFlash"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void Tint(float strength);
  float left_ = 0.0f;
};
