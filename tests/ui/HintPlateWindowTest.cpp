// The platformer's hint sits at the top over the backdrop (the night one's bright moon right
// under its end), so it has a dark plate of its own: in a real window, in each language, for the
// keys and for a pad, at a tall and a wide window, the hint's lines as the font lays them out lie
// on the plate, and the plate is drawn under them.
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiDrawList.h"
#include "tests/common/WindowShot.h"
#include "tests/ui/PageTour.h"
#include "tests/ui/TextLayout.h"

namespace sparkbot::test {
namespace {

bool IsHud(const platform::UiDrawCommand& c, const char* name) {
  const platform::GameObject* o = c.source != nullptr ? c.source->gameObject : nullptr;
  return o != nullptr && o->name == name && o->Parent() != nullptr && o->Parent()->name == "Hud";
}

// The plate and the hint of the last frame drawn.
class HintCheck : public platform::RenderOverlay {
 public:
  explicit HintCheck(platform::Engine& engine) : engine_(engine) {}

  void DrawOverlay(platform::UIPainter& painter) override {
    platform::UiDrawList list;
    list.Build(engine_);
    plate.reset();
    hint.reset();
    for (std::size_t i = 0; i < list.commands.size(); ++i) {
      const platform::UiDrawCommand& c = list.commands[i];
      if (c.kind == platform::UiDrawKind::Image && IsHud(c, "HintPlate")) {
        plate = Drawn{i, c.rect, c.color.a, {}, {}};
      } else if (c.kind == platform::UiDrawKind::Text && IsHud(c, "Hint")) {
        hint = Drawn{i, c.rect, c.color.a, std::string(c.text), LayOut(painter, c, c.bold)};
        fontSize = c.fontSize;
      }
    }
  }

  struct Drawn {
    std::size_t order;
    platform::Rect rect;
    float alpha;
    std::string text;
    TextBlock block;
  };
  std::optional<Drawn> plate, hint;
  float fontSize = 0.0f;

 private:
  platform::Engine& engine_;
};

struct Case {
  Stop stop;
  std::string language;
  std::pair<int, int> window;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.language << " " << c.stop.name << " " << c.window.first << "x" << c.window.second;
}

class HintPlate : public WindowShotTest, public ::testing::WithParamInterface<Case> {
 protected:
  HintPlate() : WindowShotTest(UI_SHOT_DIR) {}
};

TEST_P(HintPlate, TheHintsLinesLieOnItsPlateDrawnUnderThem) {
  const Case& k = GetParam();
  std::shared_ptr<HintCheck> check;
  Shoot({.name = "hint-plate-" + k.language + "-" + k.stop.name + "-" + std::to_string(k.window.first),
         .frames = k.stop.frames,
         .scene = k.stop.scene,
         .window = k.window,
         .prepare =
             [&](platform::PreferenceStore& p) {
               PrepareStore(p, k.stop.newPlayer);
               p.WriteString(saved::kLanguage, k.language);
             },
         .install =
             [&](platform::Engine& e) {
               check = std::make_shared<HintCheck>(e);
               if (auto* render = e.Service<platform::RenderSystem>()) render->AddOverlay(check.get());
             },
         .act = [&](platform::Engine& e, int f) { StepAt(e, k.stop, f); }});
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(check->hint.has_value()) << "Canvas/Hud/Hint was not drawn";
  ASSERT_TRUE(check->plate.has_value()) << "Canvas/Hud/HintPlate was not drawn";
  const auto& hint = *check->hint;
  const auto& plate = *check->plate;
  EXPECT_FALSE(hint.text.empty());
  EXPECT_LT(plate.order, hint.order) << "the plate is drawn over the hint";
  EXPECT_GE(plate.alpha, 0.6f) << "too faint to darken a bright backdrop";

  // The lines keep a quarter of a letter's height from the plate's rounded rim on every side.
  const float margin = check->fontSize * 0.25f;
  const platform::Rect& b = hint.block.rect;
  const platform::Rect& p = plate.rect;
  EXPECT_GE(b.x, p.x + margin) << hint.text;
  EXPECT_LE(b.x + b.width, p.x + p.width - margin) << hint.text;
  EXPECT_GE(b.y, p.y + margin) << hint.text;
  EXPECT_LE(b.y + b.height, p.y + p.height - margin) << hint.text;
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const Stop& s : PageTour()) {
    if (s.scene != "Platformer") continue;
    for (const char* language : {"en", "de"})
      for (std::pair<int, int> window : {std::pair{540, 960}, std::pair{960, 540}})
        out.push_back({s, language, window});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Platformer, HintPlate, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string name = i.param.language + "_" + i.param.stop.name + "_" +
                                              std::to_string(i.param.window.first) + "x" +
                                              std::to_string(i.param.window.second);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace sparkbot::test
