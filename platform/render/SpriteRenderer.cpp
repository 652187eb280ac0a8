// Sprite geometry in the world, and the renderers' descriptions for the object-tree dump.
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace platform {

// Turns a sprite and its object's transform into world geometry and writes the components' state
// for the dump. ComputeSpriteQuad yields an origin and two axis vectors carrying scale, rotation
// and flips, and Bounds takes the box around that quad's corners. SetSprite swaps the sprite only
// once the resource store has delivered one.
SpriteQuad ComputeSpriteQuad(const Sprite& sprite, const Transform& transform, bool flipX, bool flipY) {
  Vec2 size = sprite.Size();
  Vec2 scale = transform.LossyScale();
  float radians = transform.Rotation() * std::numbers::pi_v<float> / 180.0f;
  float c = std::cos(radians);
  float s = std::sin(radians);
  // A flip mirrors the picture around the pivot, which is where the object stands.
  float sx = size.x * scale.x * (flipX ? -1.0f : 1.0f);
  float sy = size.y * scale.y * (flipY ? -1.0f : 1.0f);
  // The axes are the rotated unit vectors times the signed size: at 90 degrees axisX is (0, sx)
  // and axisY is (-sy, 0).
  Vec2 ax{c * sx, s * sx};
  Vec2 ay{-s * sy, c * sy};
  Vec2 pos = transform.Position();
  SpriteQuad q;
  q.axisX = ax;
  q.axisY = ay;
  // Steps back from the pivot so that it lands on the object's position: an unrotated 2 by 1
  // sprite with a centred pivot at (10, 5) starts at (9, 4.5).
  q.origin = pos - ax * sprite.pivot.x - ay * sprite.pivot.y;
  return q;
}

Rect SpriteRenderer::Bounds() const {
  Vec2 pos = transform().Position();
  if (!sprite) return {pos.x, pos.y, 0.0f, 0.0f};
  SpriteQuad q = ComputeSpriteQuad(*sprite, transform(), flipX, flipY);
  // Rotation and flips can make any corner the extreme one, so all four are compared.
  Vec2 corners[4] = {q.Corner(0, 0), q.Corner(1, 0), q.Corner(0, 1), q.Corner(1, 1)};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

bool SpriteRenderer::SetSprite(const std::string& spriteName) {
  auto loaded = engine().resources.Load<Sprite>(spriteName);
  if (!loaded) {
    engine().log.Write("SpriteRenderer on " + gameObject->name + ": no sprite named \"" + spriteName + "\"");
    return false;
  }
  sprite = std::move(loaded);
  return true;
}

void SpriteRenderer::Describe(nlohmann::json& out) const {
  out["sprite"] = sprite ? sprite->name : "";
  out["color"] = {color.r, color.g, color.b, color.a};
  // Flips are written only when set; a reader of the dump must take a missing key as false.
  if (flipX) out["flipX"] = true;
  if (flipY) out["flipY"] = true;
  out["sortingOrder"] = sortingOrder;
}

void SpriteMask::Describe(nlohmann::json& out) const {
  out["sprite"] = sprite ? sprite->name : "";
}

}  // namespace platform
