// The robot's red flash on a hit.
#include "player/HitFlash.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "run/GameManager.h"

void HitFlash::OnFirstFrame() {
  if (GameManager* m = GameManager::Instance()) m->TookDamage.Subscribe<&HitFlash::Flash>(this);
}

void HitFlash::Flash() {
  left_ = duration;
  Tint(1.0f);
}

void HitFlash::OnFrame() {
  if (left_ <= 0.0f) return;
  left_ = std::max(0.0f, left_ - engine().time.deltaTime);
  Tint(Strength());
}

// Only the colour channels: the pictures' own opacity (the glow's fade, a ghost skin) is theirs.
void HitFlash::Tint(float strength) {
  const float s = std::clamp(strength, 0.0f, 1.0f);
  for (const auto& ref : pictures) {
    platform::SpriteRenderer* r = ref.Get();
    if (r == nullptr) continue;
    r->color.r = 1.0f + (hitColor.r - 1.0f) * s;
    r->color.g = 1.0f + (hitColor.g - 1.0f) * s;
    r->color.b = 1.0f + (hitColor.b - 1.0f) * s;
  }
}

void HitFlash::Describe(nlohmann::json& out) const {
  out["strength"] = Strength();
}
