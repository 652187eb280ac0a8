// The on-screen joystick: pressing anywhere on its base grabs it, dragging moves the knob up
// to `movementRange` from where the press began, and the value is that offset over the range
// (length at most 1). Releasing, or hiding the joystick, puts the knob back and the value to 0.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/ui/Selectable.h"

namespace platform {

class RectTransform;

class OnScreenJoystick : public Component, public PointerTarget {
 public:
  float movementRange = 100.0f;  // in the joystick's own layout units, so it scales with it
  Ref<RectTransform> knob;

  Vec2 Value() const { return value_; }
  float Horizontal() const { return value_.x; }
  float Vertical() const { return value_.y; }
  bool IsHeld() const { return held_; }

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDeactivated() override;

  const char* TypeName() const override { return "OnScreenJoystick"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void Release();

  bool held_ = false;
  int pointerId_ = 0;  // the pointer holding it; others are ignored meanwhile
  Vec2 pressLocal_;
  Vec2 knobStart_;
  Vec2 value_;
};

}  // namespace platform
