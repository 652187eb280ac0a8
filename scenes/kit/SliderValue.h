// The value a settings slider stands at, in words beside it, kept in step as it moves: volumes
// and the glow as a share of their travel ("Off" at the bottom), the scales as percentages, the
// tilt settings as plain numbers.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace sparkbot::ui {

enum class SliderFormat {
  Travel,      // "0 %" to "100 %" from the slider's lowest to its highest position, "Off" at the lowest
  Percent,     // the value itself as a percentage: 0.5 is "50 %"
  Number,      // one decimal: "4.0"
  Hundredths,  // two decimals: "0.15"
};

// The words for a value of a slider running from `min` to `max`.
std::string SliderValueWords(SliderFormat format, float value, float min, float max);

// On the value's text: writes the slider's value there whenever it changes and when the page
// opens.
class SliderValueText : public platform::GameScript {
 public:
  platform::Ref<platform::Slider> slider;
  SliderFormat format = SliderFormat::Travel;

  void OnCreated() override;
  void OnActivated() override { Show(); }
  // A page may set its slider without a notice (to keep it from saving): the words follow.
  void OnFrame() override;
  const char* TypeName() const override { return "SliderValueText"; }

 private:
  void Show();
  float shown_ = 0.0f;
};

}  // namespace sparkbot::ui
