// Slider value rules, dragging and stepping.
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

namespace platform {

float Slider::Clamp(float v) const {
  // A range set backwards still has two ends.
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  if (wholeNumbers_) v = std::nearbyint(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) {
    engine().log.Write("Slider " + gameObject->Path() + ": refused a value that is not a number");
    return;
  }
  const float next = Clamp(v);
  // The comparison uses the clamped value, so dragging on past an end of the range does not notify
  // again.
  if (next == value_) return;
  value_ = next;
  // The visuals move before the event, so listeners find fill and handle already at the new value.
  UpdateVisuals();
  if (notify) onValueChanged.Raise(value_);
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::SetMinValue(float v) {
  if (std::isnan(v) || v == minValue_) return;
  minValue_ = v;
  Set(value_, true);
  // Set returns early when the value stays the same, yet its place in the range has moved: 5 in
  // 0..10 stands at 0.5, and at 0.25 once the maximum is 20.
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v) || v == maxValue_) return;
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  if (whole == wholeNumbers_) return;
  wholeNumbers_ = whole;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  // An empty range would divide by zero below.
  if (minValue_ == maxValue_) return 0.0f;
  // Works for a backwards range as well: with minimum 10, maximum 0 and value 7, -3 / -10 gives
  // 0.3.
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
  if (std::isnan(n)) return;
  n = std::clamp(n, 0.0f, 1.0f);
  SetValue(minValue_ + (maxValue_ - minValue_) * n);
}

// Writes anchors along the sliding axis only, leaving the other axis as laid out. At n = 0.25 a
// reversed slider fills from 0.75 to 1 and puts its handle at 0.75.
void Slider::UpdateVisuals() {
  const float n = NormalizedValue();
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = IsHorizontal() ? 0 : 1;
  auto set = [axis](Vec2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
  if (RectTransform* fill = fillRect.Get()) {
    set(fill->anchorMin, reversed ? 1.0f - n : 0.0f);
    set(fill->anchorMax, reversed ? 1.0f : n);
  }
  if (RectTransform* handle = handleRect.Get()) {
    const float at = reversed ? 1.0f - n : n;
    set(handle->anchorMin, at);
    set(handle->anchorMax, at);
  }
}

void Slider::UpdateDrag(Vec2 screen) {
  // The press maps onto the handle's sliding area, or the fill's, or the slider itself.
  const GameObject* area = gameObject;
  if (RectTransform* h = handleRect.Get(); h != nullptr && h->gameObject->Parent() != nullptr) {
    area = h->gameObject->Parent();
  } else if (RectTransform* f = fillRect.Get(); f != nullptr && f->gameObject->Parent() != nullptr) {
    area = f->gameObject->Parent();
  }
  const Rect r = ResolveUiNode(area).PixelRect();
  const float extent = IsHorizontal() ? r.width : r.height;
  // An area without size has no position to map and would divide by zero.
  if (extent <= 0.0f) return;
  float n = IsHorizontal() ? (screen.x - r.x) / extent : (screen.y - r.y) / extent;
  n = std::clamp(n, 0.0f, 1.0f);
  // Mirrors the position back into value terms: a press 20% from the left of a RightToLeft slider
  // means 0.8.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.0f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  // The base counts the press even when the slider is locked, so that the matching release stays
  // balanced.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) UpdateDrag(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (IsInteractable()) UpdateDrag(e.position);
}

bool Slider::OnMove(NavDirection d) {
  if (!IsInteractable()) return false;
  const bool horizontalMove = d == NavDirection::Left || d == NavDirection::Right;
  if (horizontalMove != IsHorizontal()) return false;  // across the slider: navigate away
  const bool towardsEnd = d == NavDirection::Right || d == NavDirection::Up;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  // With a backwards range the step is negative, so a move towards the end still heads for
  // maxValue_: from 10 to 0 it is -1.
  const float step = wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
  SetValue(value_ + (towardsEnd != reversed ? step : -step));
  // The move counts as used even when the value is already at its limit, so pressing on at the end
  // does not navigate away.
  return true;
}

void Slider::OnActivated() {
  UpdateVisuals();
}

void Slider::Describe(nlohmann::json& out) const {
  Selectable::Describe(out);
  out["value"] = value_;
  out["minValue"] = minValue_;
  out["maxValue"] = maxValue_;
  out["wholeNumbers"] = wholeNumbers_;
}

}  // namespace platform
