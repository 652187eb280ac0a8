// Every panel of the menu and of a run keeps what it holds inside its frame, with no two of its
// controls on top of each other; panels shown together keep apart; and no panel under the main
// menu's logo lets part of the logo show over its top edge.
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

// The panel picture's frame, in canvas units (the headless screen draws one pixel a unit).
constexpr float kFrame = 16.0f;

bool IsPanel(const platform::GameObject* o) {
  const auto* img = o->GetComponent<platform::Image>();
  return img != nullptr && img->sprite == "panel" && img->type == platform::ImageType::Sliced;
}

bool Inside(const platform::Rect& r, const platform::Rect& box) {
  constexpr float e = 0.5f;
  return r.x >= box.x - e && r.y >= box.y - e && r.x + r.width <= box.x + box.width + e &&
         r.y + r.height <= box.y + box.height + e;
}

platform::Rect Inset(platform::Rect r, float by) {
  return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

void Collect(const platform::GameObject* o, const platform::GameObject* skip,
             std::vector<const platform::GameObject*>& out) {
  for (const platform::GameObject* c : o->Children()) {
    if (c == skip) continue;
    if (c->GetComponent<platform::Graphic>() != nullptr) out.push_back(c);
    Collect(c, nullptr, out);
  }
}

bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  constexpr float e = 0.5f;
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
         b.y + e < a.y + a.height;
}

// The paths of the graphics that reach past a panel's frame, each with its panel's, and of the
// controls on one panel that overlap each other.
std::vector<std::string> PokingOut(const platform::Engine& engine) {
  std::vector<std::string> out;
  for (const auto& owned : engine.Objects()) {
    const platform::GameObject* panel = owned.get();
    if (!IsPanel(panel)) continue;
    const platform::Rect frame = platform::ResolveUiNode(panel).PixelRect();
    // A panel stretched over its parent (a shop section) frames its siblings.
    const platform::GameObject* holder = panel;
    if (const platform::GameObject* parent = panel->Parent();
        parent != nullptr && platform::ResolveUiNode(parent).PixelRect() == frame) {
      holder = parent;
    }
    std::vector<const platform::GameObject*> held;
    Collect(holder, panel, held);
    std::vector<const platform::GameObject*> controls;
    for (const platform::GameObject* g : held) {
      if (!Inside(platform::ResolveUiNode(g).PixelRect(), Inset(frame, kFrame)))
        out.push_back(g->Path() + " in " + panel->Path());
      if (g->GetComponent<platform::Selectable>() != nullptr) controls.push_back(g);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        if (controls[i]->Parent() != controls[j]->Parent()) continue;  // a panel of keys over its page
        if (Overlap(platform::ResolveUiNode(controls[i]).PixelRect(),
                    platform::ResolveUiNode(controls[j]).PixelRect()))
          out.push_back(controls[i]->Path() + " overlaps " + controls[j]->Path());
      }
    }
  }
  return out;
}

// Panels side by side on one screen (not the pages of a canvas, shown one at a time) keep apart.
std::vector<std::string> OverlappingPanels(const platform::Engine& engine) {
  std::vector<std::string> out;
  std::vector<const platform::GameObject*> panels;
  for (const auto& owned : engine.Objects()) {
    const platform::GameObject* o = owned.get();
    if (IsPanel(o) && o->Parent() != nullptr && o->Parent()->Parent() != nullptr) panels.push_back(o);
  }
  for (std::size_t i = 0; i < panels.size(); ++i) {
    for (std::size_t j = i + 1; j < panels.size(); ++j) {
      if (panels[i]->Parent() == panels[j]->Parent() &&
          Overlap(platform::ResolveUiNode(panels[i]).PixelRect(),
                  platform::ResolveUiNode(panels[j]).PixelRect()))
        out.push_back(panels[i]->Path() + " overlaps " + panels[j]->Path());
    }
  }
  return out;
}

TEST_F(MenuFixture, NothingPokesOutOfTheMenusPanels) {
  LoadMenu();
  EXPECT_EQ(PokingOut(engine), std::vector<std::string>{});
  EXPECT_EQ(OverlappingPanels(engine), std::vector<std::string>{});

  // The logo is either under a panel whole or not under it at all.
  const platform::Rect logo = platform::ResolveUiNode(At("Canvas/Logo")).PixelRect();
  for (const platform::GameObject* page : At("Canvas")->Children()) {
    if (!IsPanel(page)) continue;
    const platform::Rect r = platform::ResolveUiNode(page).PixelRect();
    const float top = r.y + r.height;
    const bool covers = top >= logo.y + logo.height;
    const bool below = top <= logo.y;
    EXPECT_TRUE(covers || below) << page->Path() << " lets the logo show over its top edge";
  }
}

TEST_F(MenuFixture, NothingPokesOutOfTheRunsPanels) {
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frame();
  EXPECT_EQ(PokingOut(engine), std::vector<std::string>{});
  EXPECT_EQ(OverlappingPanels(engine), std::vector<std::string>{});
}

}  // namespace
}  // namespace sparkbot::test
