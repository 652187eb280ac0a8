// The player's language.
#include "scenes/kit/LanguageChoice.h"

#include <algorithm>

#include "keys/Keys.h"
#include "platform/core/GameScript.h"
#include "platform/ui/TextCatalogue.h"
#include "scenes/kit/Kit.h"

namespace sparkbot::ui {

namespace {

// Chooses the language of the texts and lets the player step through those the catalogue lists.
// ApplyLanguage sets the catalogue from the stored code or the system's, and a click on the button
// sets it to the next language and stores that. The button's label is not written by the click:
// LanguageLabel watches the catalogue each frame and follows it, so a switch made elsewhere shows
// too. Without a catalogue, nothing is switched or stored.
std::string NameOf(const platform::TextCatalogue& c, const std::string& code) {
  for (const auto& l : c.Languages())
    if (l.code == code) return l.name;
  return code;
}

// Keeps the button's label on the shown language, whoever switched it.
class LanguageLabel : public platform::GameScript {
 public:
  platform::Ref<platform::Text> label;
  void OnFrame() override {
    auto* c = platform::engine().Service<platform::TextCatalogue>();
    platform::Text* t = label.Get();
    if (c == nullptr || t == nullptr) return;
    if (c->Current() != shown_) {
      shown_ = c->Current();
      t->text = NameOf(*c, shown_);
    }
  }
  const char* TypeName() const override { return "LanguageLabel"; }

 private:
  std::string shown_;
};

}  // namespace

void ApplyLanguage(platform::Engine& engine, const std::string& system) {
  auto* catalogue = engine.Service<platform::TextCatalogue>();
  if (catalogue == nullptr) return;
  platform::PreferenceStore& prefs = engine.prefs();
  // A stored choice comes first, so the system's language cannot override what the player picked.
  if (prefs.HasKey(saved::kLanguage)) {
    catalogue->Use(prefs.ReadString(saved::kLanguage, platform::TextCatalogue::kSource));
  } else if (!system.empty() && catalogue->Has(system)) {
    catalogue->Use(system);
    // Storing it makes later launches take the branch above, even if the system's language changes
    // in between.
    prefs.WriteString(saved::kLanguage, system);
  }
}

platform::Button* AddLanguageButton(platform::Engine& engine, platform::GameObject* page, float x, float y,
                                    float width) {
  auto* catalogue = engine.Service<platform::TextCatalogue>();
  const std::string shown = catalogue != nullptr ? NameOf(*catalogue, catalogue->Current()) : "English";
  platform::Button* button = WideButton(engine, page, "Language", shown, Centered(x, y, width, 110), 56.0f);
  auto* label = button->gameObject->AddComponent<LanguageLabel>();
  label->label = button->gameObject->FindChild("Text")->GetComponent<platform::Text>();
  if (platform::Text* t = label->label.Get()) t->translate = false;  // each name in its own language
  button->onClick.Subscribe(
      [] {
        platform::Engine& e = platform::engine();
        auto* c = e.Service<platform::TextCatalogue>();
        // An empty list has to stop here, as the remainder below would divide by zero.
        if (c == nullptr || c->Languages().empty()) return;
        const auto& all = c->Languages();
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& l) { return l.code == c->Current(); });
        // Wraps round: with three languages, index 2 goes to (2 + 1) % 3 = 0. A current code that
        // is not in the list also leads to the first.
        const std::size_t next =
            it == all.end() ? 0 : (static_cast<std::size_t>(it - all.begin()) + 1) % all.size();
        c->Use(all[next].code);
        e.prefs().WriteString(saved::kLanguage, all[next].code);
      },
      button);
  return button;
}

}  // namespace sparkbot::ui
