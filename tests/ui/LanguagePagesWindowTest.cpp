// Every page a player meets, in a real window, in each language the game ships: every text it
// shows is in both catalogues (English and the other), and none runs out of its box once laid out
// in the window's own font.
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/TextCatalogue.h"
#include "platform/ui/UiDrawList.h"
#include "tests/common/WindowShot.h"
#include "tests/ui/PageTour.h"
#include "tests/ui/TextLayout.h"

namespace sparkbot::test {
namespace {

bool HasLetter(const std::string& s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// Reads the texts of the frames it is drawn after, as the player would see them.
class TextCheck : public platform::RenderOverlay {
 public:
  explicit TextCheck(platform::Engine& engine) : engine_(engine) {}

  void DrawOverlay(platform::UIPainter& painter) override {
    auto* catalogue = engine_.Service<platform::TextCatalogue>();
    if (catalogue == nullptr) return;
    platform::UiDrawList list;
    list.Build(engine_);
    faces_.clear();
    for (const platform::UiDrawCommand& c : list.commands) {
      if (c.kind != platform::UiDrawKind::Image || c.sprite != "button_wide") continue;
      if (const auto* image = dynamic_cast<const platform::Image*>(c.source))
        faces_.push_back({image, c.rect});
    }
    for (const platform::UiDrawCommand& c : list.commands) {
      if (c.kind != platform::UiDrawKind::Text) continue;
      if (const auto* text = dynamic_cast<const platform::Text*>(c.source)) {
        if (text->translate) Cover(*catalogue, text->text, text->Line());
        Fit(painter, c, text->bold, FaceUnder(*text));
      } else if (const auto* dd = dynamic_cast<const platform::Dropdown*>(c.source)) {
        for (const auto& o : dd->options) Cover(*catalogue, o.text);
        Fit(painter, c, false, std::nullopt);
      }
    }
  }

  std::set<std::string> missing;      // a text one of the catalogues does not hold
  std::set<std::string> overflowing;  // a shown text that does not fit its box, with the sizes

 private:
  // A line around a player's words needs its pattern in the catalogues, whatever the words.
  void Cover(const platform::TextCatalogue& catalogue, const std::string& source,
             const platform::TextLine* line = nullptr) {
    if (!HasLetter(line != nullptr ? line->pattern : source)) return;  // numbers, signs and times
    for (const auto& language : catalogue.Languages()) {
      if (!catalogue.Covers(language.code, source, line))
        missing.insert(language.code + ".json: \"" + (line != nullptr ? line->pattern : source) + "\"");
    }
  }

  // The face of the wide button a text is the label of: the part of the button's box its
  // sprite fills in (the sprite is 160 high, its face's inside from 10 to 136 from the top; under
  // it the rim and the shadow, as dark as the label's ink). Null for a text on no such button.
  std::optional<platform::Rect> FaceUnder(const platform::Text& text) const {
    const platform::GameObject* parent = text.gameObject->Parent();
    for (const auto& [image, box] : faces_) {
      if (parent == nullptr || image->gameObject != parent) continue;
      platform::Rect face = box;
      face.y = box.y + box.height * (24.0f / 160.0f);
      face.height = box.height * (126.0f / 160.0f);
      return face;
    }
    return std::nullopt;
  }

  // Whether the text, laid out as the renderer lays it out, fits its box (and a button's face).
  void Fit(platform::UIPainter& painter, const platform::UiDrawCommand& c, bool bold,
           std::optional<platform::Rect> face) {
    const std::string text(c.text);
    const TextBlock block = LayOut(painter, c, bold);
    const int lines = block.lines;
    const float widest = block.widestWord;
    const float lineHeight = block.lineHeight;
    // A pixel of slack each way for rounding; the font's line gap is not part of a box.
    const bool tooWide = widest > c.rect.width + 1.0f;
    const bool tooTall = static_cast<float>(lines - 1) * lineHeight + c.fontSize > c.rect.height + 1.0f;
    // A button's label must stay on the button's face: lines that reach the rim under it can't
    // be read, even inside the text's own box.
    bool offTheFace = false;
    if (face) {
      const float top = block.rect.y + block.rect.height;
      offTheFace = top > face->y + face->height + 1.0f || block.rect.y < face->y - 1.0f;
    }
    if (tooWide || tooTall || offTheFace) {
      std::ostringstream why;
      why << "\"" << text << "\" needs " << widest << " x " << static_cast<float>(lines) * lineHeight
          << " px (" << lines << " lines) in a box of " << c.rect.width << " x " << c.rect.height;
      if (offTheFace) why << ", off the face of its button (" << face->height << " px high)";
      overflowing.insert(why.str());
    }
  }

  platform::Engine& engine_;
  std::vector<std::pair<const platform::Image*, platform::Rect>> faces_;  // this frame's wide buttons
};

struct Visit {
  Stop stop;
  std::string language;
};

void PrintTo(const Visit& v, std::ostream* os) {
  *os << v.language << " " << v.stop.name;
}

class LanguagePages : public WindowShotTest, public ::testing::WithParamInterface<Visit> {
 protected:
  LanguagePages() : WindowShotTest(UI_SHOT_DIR) {}
};

TEST_P(LanguagePages, EveryTextIsInTheCataloguesAndFitsItsBox) {
  const Visit& v = GetParam();
  std::shared_ptr<TextCheck> check;
  Shoot({.name = "language-" + v.language + "-" + v.stop.name,
         .frames = v.stop.frames,
         .scene = v.stop.scene,
         .window = {540, 960},
         .prepare =
             [&](platform::PreferenceStore& p) {
               PrepareStore(p, v.stop.newPlayer);
               p.WriteString(saved::kLanguage, v.language);
             },
         .install =
             [&](platform::Engine& e) {
               check = std::make_shared<TextCheck>(e);
               if (auto* render = e.Service<platform::RenderSystem>()) render->AddOverlay(check.get());
             },
         .act = [&](platform::Engine& e, int f) { StepAt(e, v.stop, f); }});
  ASSERT_NE(check, nullptr);
  for (const auto& m : check->missing)
    ADD_FAILURE() << "not in assets/i18n/" << m << " (add it there, in English and in German)";
  for (const auto& o : check->overflowing) ADD_FAILURE() << "runs out of its box: " << o;
}

std::vector<Visit> Visits() {
  std::vector<Visit> out;
  for (const char* language : {"en", "de"})
    for (const Stop& s : PageTour()) out.push_back({s, language});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tour, LanguagePages, ::testing::ValuesIn(Visits()),
                         [](const ::testing::TestParamInfo<Visit>& i) {
                           std::string name = i.param.language + "_" + i.param.stop.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace sparkbot::test
