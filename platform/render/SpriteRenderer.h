// The components that put sprites in the world: SpriteRenderer draws one sprite at its object's
// transform; SpriteMask cuts a shape that renderers can be drawn inside or outside of.
// Both only hold state; the render system reads them each frame.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Types.h"
#include "platform/render/Sprite.h"

namespace platform {

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// The world-space corners of a sprite as drawn at a transform, with flips applied: an affine map
// from the sprite's unit square (0..1, 0..1) to world positions.
struct SpriteQuad {
  Vec2 origin;  // where (0, 0) of the sprite lands
  Vec2 axisX;   // world step for u 0 → 1
  Vec2 axisY;   // world step for v 0 → 1
  Vec2 Corner(float u, float v) const { return origin + axisX * u + axisY * v; }
};
SpriteQuad ComputeSpriteQuad(const Sprite& sprite, const Transform& transform, bool flipX, bool flipY);

class SpriteRenderer : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;  // higher draws later, on top; ties keep scene order
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  // The world-space box around the drawn sprite; empty (size 0 at the object's position) with no
  // sprite.
  Rect Bounds() const;
  // Loads the sprite by name from the engine's resource store; logs and keeps the old sprite
  // when there is none of that name.
  bool SetSprite(const std::string& spriteName);

  const char* TypeName() const override { return "SpriteRenderer"; }
  void Describe(nlohmann::json& out) const override;
};

class SpriteMask : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  // Pixels of the sprite more transparent than this are outside the mask.
  float alphaCutoff = 0.2f;

  const char* TypeName() const override { return "SpriteMask"; }
  void Describe(nlohmann::json& out) const override;
};

}  // namespace platform
