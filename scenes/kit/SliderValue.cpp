// The settings sliders' values in words.
#include "scenes/kit/SliderValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sparkbot::ui {

// Turns a slider's value into words and keeps a text showing them. SliderValueText refreshes on
// the slider's change event, on activation, and when a frame finds a value other than the last one
// shown. Each refresh takes value and range from the slider itself, so nothing has to be passed
// along.
std::string SliderValueWords(SliderFormat format, float value, float min, float max) {
  if (!std::isfinite(value)) return "";
  char buffer[32];
  switch (format) {
    case SliderFormat::Travel: {
      // An empty or reversed range also reads "Off", which keeps the division below from dividing
      // by zero. From -40 to 20, a value of -10 gives 30 / 60, so "50 %".
      if (!(max > min) || value <= min) return "Off";
      const double share = std::fmin(1.0, (value - min) / (max - min));
      // Anything above the bottom reads at least 1 %, so "0 %" never stands for a sound.
      const long percent = std::max(1L, std::lround(share * 100.0));
      std::snprintf(buffer, sizeof buffer, "%ld %%", percent);
      break;
    }
    case SliderFormat::Percent:
      std::snprintf(buffer, sizeof buffer, "%ld %%", std::lround(static_cast<double>(value) * 100.0));
      break;
    case SliderFormat::Number:
      std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
      break;
    case SliderFormat::Hundredths:
      std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
      break;
  }
  return buffer;
}

void SliderValueText::OnCreated() {
  if (platform::Slider* s = slider.Get()) s->onValueChanged.Subscribe([this](float) { Show(); }, this);
}

void SliderValueText::OnFrame() {
  const platform::Slider* s = slider.Get();
  if (s != nullptr && s->Value() != shown_) Show();
}

void SliderValueText::Show() {
  platform::Slider* s = slider.Get();
  auto* text = gameObject->GetComponent<platform::Text>();
  if (s == nullptr || text == nullptr) return;
  shown_ = s->Value();
  text->text = SliderValueWords(format, s->Value(), s->MinValue(), s->MaxValue());
}

}  // namespace sparkbot::ui
