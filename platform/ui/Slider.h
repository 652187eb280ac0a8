// A slider: a value between a minimum and a maximum, set by dragging, by navigation, or by a
// script. Setting the value notifies its listeners exactly as a move by the player would.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace platform {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  Event<float> onValueChanged;
  // Visuals kept in step with the value: the fill stretches from the start to the value and
  // the handle stands at the value. The handle's parent is the area a press maps onto.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;

  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  bool WholeNumbers() const { return wholeNumbers_; }
  // Changing the range or rounding re-clamps the value (and notifies if that moves it).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool whole);

  float Value() const { return value_; }
  // Clamps to the range (rounding when whole numbers) and notifies when the value changes.
  // A value that is not a number is refused with a log line.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float n);

  bool IsHorizontal() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  }

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  bool OnMove(NavDirection d) override;
  void OnActivated() override;

  const char* TypeName() const override { return "Slider"; }
  void Describe(nlohmann::json& out) const override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(Vec2 screen);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
};

}  // namespace platform
