// On-screen joystick.
#include "platform/ui/OnScreenJoystick.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
// The knob is a child, so its anchored position moves in the joystick's own layout units.
bool ToLocal(const GameObject* self, Vec2 screen, Vec2& local) {
  // The node's space includes the joystick's own scale. On a canvas with scale factor 1, a
  // joystick at scale 0.5 with range 100 reaches full deflection after 50 pixels.
  UiNode n = ResolveUiNode(self);
  return n.canvas != nullptr && n.space.FromPixels(screen, local);
}
}  // namespace

void OnScreenJoystick::OnPointerDown(const PointerEvent& e) {
  if (held_) return;
  Vec2 local;
  if (!ToLocal(gameObject, e.position, local)) return;
  held_ = true;
  pointerId_ = e.pointerId;
  pressLocal_ = local;
  // Remembered on each press, as both the drag offset and the return on release are measured from
  // here.
  if (RectTransform* k = knob.Get()) knobStart_ = k->anchoredPosition;
  value_ = {};
}

void OnScreenJoystick::OnDrag(const PointerEvent& e) {
  if (!held_ || e.pointerId != pointerId_) return;
  Vec2 local;
  if (!ToLocal(gameObject, e.position, local)) return;
  Vec2 delta = local - pressLocal_;
  const float range = movementRange > 0.0f ? movementRange : 0.0f;
  const float len = delta.Length();
  // Shortens the offset to the range but keeps its direction. With range 100, a drag of (300, 400)
  // has length 500, becomes (60, 80), and gives the value (0.6, 0.8).
  if (len > range) delta = len > 0.0f ? delta * (range / len) : Vec2{};
  value_ = range > 0.0f ? delta / range : Vec2{};
  if (RectTransform* k = knob.Get()) k->anchoredPosition = knobStart_ + delta;
}

void OnScreenJoystick::OnPointerUp(const PointerEvent& e) {
  if (held_ && e.pointerId == pointerId_) Release();
}

void OnScreenJoystick::OnDeactivated() {
  Release();
}

void OnScreenJoystick::Release() {
  // Without this check, deactivating a joystick nobody holds would move the knob to a knobStart_
  // that no current press had set.
  if (!held_) return;
  held_ = false;
  value_ = {};
  if (RectTransform* k = knob.Get()) k->anchoredPosition = knobStart_;
}

void OnScreenJoystick::Describe(nlohmann::json& out) const {
  out["value"] = nlohmann::json::array({value_.x, value_.y});
  out["held"] = held_;
}

}  // namespace platform
