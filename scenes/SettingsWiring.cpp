// Page switches and the settings sliders that act at once.
#include "scenes/SettingsWiring.h"

#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSettings.h"

namespace sparkbot::ui {

// Subscribes lambdas to UI events, passing the control itself as each subscription's second
// argument. Services are looked up when a slider moves, so a missing one just skips that change.
void LinkPages(platform::Button* button, platform::GameObject* from, platform::GameObject* to) {
  platform::Ref<platform::GameObject> a(from), b(to);
  button->onClick.Subscribe(
      [a, b] {
        if (platform::GameObject* o = a.Get()) o->SetActive(false);
        if (platform::GameObject* o = b.Get()) o->SetActive(true);
      },
      button);
}

void FollowVolume(platform::Slider* slider, const char* parameter, float sliderSilence, float storedSilence) {
  // Copied because the lambda runs after this call returns, when the caller's pointer may be
  // stale.
  std::string name = parameter;
  slider->onValueChanged.Subscribe(
      [name, sliderSilence, storedSilence](float v) {
        auto* mixer = platform::engine().Service<platform::AudioMixer>();
        // The match is exact: with sliderSilence -40 and storedSilence -80, -40 is sent as -80 but
        // -39.9 goes through unchanged.
        if (mixer != nullptr) mixer->SetFloat(name, v == sliderSilence ? storedSilence : v);
      },
      slider);
}

void FollowRenderScale(platform::Slider* slider) {
  slider->onValueChanged.Subscribe(
      [](float v) {
        if (auto* settings = platform::engine().Service<platform::RenderSettings>())
          settings->SetRenderScale(v);
      },
      slider);
}

}  // namespace sparkbot::ui
