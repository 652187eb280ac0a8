// Puts the stored post-processing strength on its slider whenever the slider's panel opens.
#include "saved/PostProcessingSlider.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

void PostProcessingSlider::SetSlider(platform::Slider* s) {
  slider = s;
}

void PostProcessingSlider::OnActivated() {
  if (platform::Slider* s = slider.Get())
    s->SetValue(engine().prefs().ReadFloat(saved::kPostProcessing, 1.0f));
}
