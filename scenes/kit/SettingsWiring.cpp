// Page switches and the settings sliders that act at once.
#include "scenes/kit/SettingsWiring.h"

#include <iterator>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSettings.h"
#include "saved/Keys.h"
#include "scenes/kit/Kit.h"

namespace sparkbot::ui {

void LinkPages(platform::Button* button, platform::GameObject* from, platform::GameObject* to) {
  platform::Ref<platform::GameObject> a(from), b(to);
  button->onClick.Subscribe(
      [a, b] {
        if (platform::GameObject* o = a.Get()) o->SetActive(false);
        if (platform::GameObject* o = b.Get()) o->SetActive(true);
      },
      button);
}

void FollowVolume(platform::Slider* slider, const char* parameter) {
  std::string name = parameter;
  slider->onValueChanged.Subscribe(
      [name](float v) {
        auto* mixer = platform::engine().Service<platform::AudioMixer>();
        if (mixer != nullptr) mixer->SetFloat(name, saved::StoredVolume(v));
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

SettingsSliders AddSettingsSliders(platform::Engine& engine, platform::GameObject* page, float top) {
  struct Row {
    const char* name;
    const char* label;
    float minValue, maxValue;
  };
  static constexpr Row kRows[] = {
      {"Music", "Music volume", -40, 20},      {"Effects", "Effects volume", -40, 20},
      {"PostProcessing", "Glow", 0, 3},        {"RenderScale", "Render scale", 0.1f, 1},
      {"UISize", "Controls size", 0.5f, 1.5f}, {"UIOpacity", "Controls opacity", 0.1f, 1},
  };
  platform::Slider* made[std::size(kRows)];
  float y = top;
  for (std::size_t i = 0; i < std::size(kRows); ++i, y -= 160) {
    made[i] = SliderRow(engine, page, kRows[i].name, kRows[i].label, y, kRows[i].minValue, kRows[i].maxValue);
  }
  SettingsSliders s{made[0], made[1], made[2], made[3], made[4], made[5]};
  FollowVolume(s.music, "musicvolume");
  FollowVolume(s.sfx, "sfxvolume");
  FollowRenderScale(s.renderScale);
  return s;
}

}  // namespace sparkbot::ui
