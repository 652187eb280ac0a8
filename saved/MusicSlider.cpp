// Puts the stored music level on its slider whenever the slider's panel opens.
#include "saved/MusicSlider.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

void MusicSlider::SetSlider(platform::Slider* s) {
  slider = s;
}

void MusicSlider::OnActivated() {
  if (platform::Slider* s = slider.Get()) s->SetValue(engine().prefs().ReadFloat(saved::kMusicVolume, 0.6f));
}
