// Puts the stored effects level on its slider whenever the slider's panel opens.
#include "saved/SFXSlider.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

void SFXSlider::SetSlider(platform::Slider* s) {
  slider = s;
}

void SFXSlider::OnActivated() {
  if (platform::Slider* s = slider.Get()) s->SetValue(engine().prefs().ReadFloat(saved::kSFXVolume, 1.0f));
}
