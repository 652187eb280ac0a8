// The settings page's sliders, put back where the store says.
#include "saved/SliderRememberer.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

// All six parameters share one type, so two swapped arguments still compile and would put one
// setting's value on another's slider.
void SliderRememberer::SetSliders(platform::Slider* graphics_, platform::Slider* sfx_,
                                  platform::Slider* music_, platform::Slider* renderScale_,
                                  platform::Slider* size_, platform::Slider* opacity_) {
  graphics = graphics_;
  sfx = sfx_;
  music = music_;
  renderScale = renderScale_;
  size = size_;
  opacity = opacity_;
}

// Reads the store anew at each opening, so a level changed elsewhere in the meantime shows
// correctly.
void SliderRememberer::OnActivated() {
  auto& prefs = engine().prefs();
  // A slider that was never set or no longer exists is skipped, and the remaining ones are still
  // filled.
  auto put = [](const platform::Ref<platform::Slider>& slider, float value) {
    if (platform::Slider* s = slider.Get()) s->SetValue(value);
  };
  // The page's music default is the first launch's -15, not the mix's 0.6.
  put(graphics, prefs.ReadFloat(saved::kPostProcessing, 1.0f));
  put(music, prefs.ReadFloat(saved::kMusicVolume, -15.0f));
  put(sfx, prefs.ReadFloat(saved::kSFXVolume, 1.0f));
  put(renderScale, prefs.ReadFloat(saved::kRenderScale, 0.5f));
  put(size, prefs.ReadFloat(saved::kUISize, 1.0f));
  put(opacity, prefs.ReadFloat(saved::kUIOpacity, 0.5f));
}
