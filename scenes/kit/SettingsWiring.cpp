// Page switches and the settings sliders that act at once.
#include "scenes/kit/SettingsWiring.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "keys/Keys.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSettings.h"
#include "scenes/kit/Kit.h"

namespace sparkbot::ui {

namespace {

// Builds the settings sliders, makes some of them act while they move, and switches between pages.
// AddSettingsSliders creates the rows from a table, then subscribes the two volumes and the render
// scale to their services; the other three get no immediate effect here. For storing, a component
// on the page records every slider's value when the page is activated and compares on
// deactivation, running the save only if a value differs.
class StoreSettingsOnLeave : public platform::Component {
 public:
  std::vector<platform::Ref<platform::Slider>> sliders;
  std::function<void()> save;

  void OnActivated() override {
    opened_.clear();
    for (const auto& ref : sliders) {
      const platform::Slider* s = ref.Get();
      // A slider that is gone still gets an entry, so the positions in opened_ keep matching those
      // in sliders.
      opened_.push_back(s != nullptr ? s->Value() : 0.0f);
    }
    open_ = true;
  }
  void OnDeactivated() override {
    // Without an activation before it there are no opening values to compare with, so nothing is
    // saved.
    if (!open_) return;
    open_ = false;
    bool moved = false;
    for (std::size_t i = 0; i < sliders.size() && i < opened_.size(); ++i) {
      const platform::Slider* s = sliders[i].Get();
      // Compares end values, not movement: a slider dragged from -10 to 5 and back to -10 counts
      // as unmoved.
      if (s != nullptr && s->Value() != opened_[i]) moved = true;
    }
    if (moved && save) save();
  }
  const char* TypeName() const override { return "StoreSettingsOnLeave"; }

 private:
  std::vector<float> opened_;
  bool open_ = false;
};

}  // namespace

void LinkPages(platform::Button* button, platform::GameObject* from, platform::GameObject* to) {
  platform::Ref<platform::GameObject> a(from), b(to);
  button->onClick.Subscribe(
      [a, b] {
        // The references are resolved at the click, so a page that is null is skipped and the
        // other still switches.
        if (platform::GameObject* o = a.Get()) o->SetActive(false);
        if (platform::GameObject* o = b.Get()) o->SetActive(true);
      },
      button);
}

void FollowVolume(platform::Slider* slider, const char* parameter) {
  // The handler outlives this call, so it captures its own copy of the name rather than the
  // caller's pointer.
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

SettingsSliders AddSettingsSliders(platform::Engine& engine, platform::GameObject* page, float top,
                                   float step) {
  struct Row {
    const char* name;
    const char* label;
    float minValue, maxValue;
    SliderFormat format;
  };
  using F = SliderFormat;
  static constexpr Row kRows[] = {
      {"Music", "Music volume", -40, 20, F::Travel},
      {"Effects", "Effects volume", -40, 20, F::Travel},
      {"PostProcessing", "Glow", 0, 3, F::Travel},
      {"RenderScale", "Render scale", 0.1f, 1, F::Percent},
      {"UISize", "Controls size", 0.5f, 1.5f, F::Percent},
      {"UIOpacity", "Controls opacity", 0.1f, 1, F::Percent},
  };
  platform::Slider* made[std::size(kRows)];
  float y = top;
  // With top 400 and step 160 the rows stand at 400, 240, 80, -80, -240 and -400.
  for (std::size_t i = 0; i < std::size(kRows); ++i, y -= step) {
    made[i] = SliderRow(engine, page, kRows[i].name, kRows[i].label, y, kRows[i].minValue, kRows[i].maxValue,
                        kRows[i].format);
  }
  // Filled by position, so the order of kRows must match the fields of SettingsSliders: the third
  // row, "PostProcessing", becomes graphics. Reordering one without the other would wire a slider
  // to the wrong setting.
  SettingsSliders s{made[0], made[1], made[2], made[3], made[4], made[5]};
  FollowVolume(s.music, "musicvolume");
  FollowVolume(s.sfx, "sfxvolume");
  FollowRenderScale(s.renderScale);
  return s;
}

void StoreOnLeave(platform::GameObject* page, const SettingsSliders& s, std::function<void()> save) {
  auto* store = page->AddComponent<StoreSettingsOnLeave>();
  store->sliders = {s.music, s.sfx, s.graphics, s.renderScale, s.size, s.opacity};
  store->save = std::move(save);
}

}  // namespace sparkbot::ui
