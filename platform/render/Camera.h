// The orthographic camera: what part of the world is on screen. orthographicSize is half the
// visible height in world units; the width follows the viewport's shape. Screen points are in
// pixels from the bottom left of the viewport, as the engine's Screen reports them.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Types.h"

namespace platform {

class Camera : public Component {
 public:
  float orthographicSize = 5.0f;
  Color backgroundColor{0.10f, 0.12f, 0.18f, 1.0f};

  // With the viewport of the engine's screen.
  Vec2 WorldToScreenPoint(Vec2 world) const;
  Vec2 ScreenToWorldPoint(Vec2 screen) const;
  // With an explicit viewport size in pixels.
  Vec2 WorldToScreenPoint(Vec2 world, Vec2 viewport) const;
  Vec2 ScreenToWorldPoint(Vec2 screen, Vec2 viewport) const;

  // The camera on the first active object tagged "MainCamera", or null.
  static Camera* Main();

  const char* TypeName() const override { return "Camera"; }
  void Describe(nlohmann::json& out) const override;
};

}  // namespace platform
