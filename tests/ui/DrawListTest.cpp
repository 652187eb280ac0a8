// The draw list the renderer consumes: order, pixel rectangles, final colours, the focus and
// the open list on top.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Dropdown.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextCatalogue.h"
#include "platform/ui/UiDrawList.h"
#include "tests/ui/UiFixture.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::UiDrawCommand;
using platform::UiDrawKind;

// Turns a command into one line, so that a whole draw list compares in a single check and a
// mismatch prints readably. The parts are the kind, the sorting order, then the sprite or the
// text. A focus command carries nothing more and reads "focus 0"; an image without a sprite keeps
// the space before it, as in "image 2147483647 ".
std::string Describe(const UiDrawCommand& c) {
  const char* kind = c.kind == UiDrawKind::Image ? "image" : c.kind == UiDrawKind::Text ? "text" : "focus";
  std::string s = std::string(kind) + " " + std::to_string(c.sortingOrder);
  if (c.kind == UiDrawKind::Image) s += " " + std::string(c.sprite);
  if (c.kind == UiDrawKind::Text) s += " " + std::string(c.text);
  return s;
}

class DrawListTest : public sparkbot::test::UiFixture {
 protected:
  // A half-size screen (0.5 pixels per unit). "Overlay" (order 1) is made before "Menu"
  // (order 0) so that only the sorting order can put it on top.
  DrawListTest() {
    screen->width = 540;
    screen->height = 960;
    overlay = MakeCanvas("Overlay", 1);
    MakeBox("Toast", overlay, {0, 1800, 1080, 120})->GetComponent<platform::Image>()->sprite = "toast";
    GameObject* menu = MakeCanvas("Menu", 0);
    panel = MakeBox("Panel", menu, {0, 0, 1080, 1000});
    panel->GetComponent<platform::Image>()->sprite = "panel";
    GameObject* b = MakeBox("Play", panel, {100, 100, 400, 200});
    b->GetComponent<platform::Image>()->sprite = "button";
    play = b->AddComponent<platform::Button>();
    // The false leaves the box without an image: the lists expected below hold a text line for it
    // and no image line.
    label = MakeBox("Label", b, {0, 0, 400, 200}, false)->AddComponent<platform::Text>();
    label->text = "Play";
    label->fontSize = 60;
    MakeBox("Empty", b, {0, 0, 10, 10}, false)->AddComponent<platform::Text>();  // no text: nothing drawn
    // The object stays active and only its image is switched off, which must be enough to keep it
    // out of the list.
    MakeBox("Hidden", panel, {0, 0, 10, 10})->GetComponent<platform::Image>()->SetEnabled(false);
  }
  // Rebuilds the list from the scene as it stands now, so a test calls it again after a change.
  // The commands stay in list, at the same indices as the returned lines, for checks of rectangle
  // and colour.
  std::vector<std::string> Build() {
    list.Build(engine);
    std::vector<std::string> out;
    for (const auto& c : list.commands) out.push_back(Describe(c));
    return out;
  }
  GameObject* overlay = nullptr;
  GameObject* panel = nullptr;
  platform::Button* play = nullptr;
  platform::Text* label = nullptr;
  platform::UiDrawList list;
};

TEST_F(DrawListTest, CanvasesInSortingOrderParentsBeforeChildrenInPixels) {
  EXPECT_EQ((std::vector<std::string>{"image 0 panel", "image 0 button", "text 0 Play", "image 1 toast"}),
            Build());
  const UiDrawCommand& button = list.commands[1];
  // The button lies at (100, 100, 400, 200) in canvas units, and the scale of 0.5 halves all four
  // numbers.
  EXPECT_EQ((platform::Rect{50, 50, 200, 100}), button.rect);
  EXPECT_EQ(play->colors.normalColor, button.color);
  EXPECT_EQ(play->gameObject->GetComponent<platform::Image>(), button.source);
  const UiDrawCommand& text = list.commands[2];
  // The font size is scaled with the rectangle: 60 units at 0.5 pixels per unit.
  EXPECT_FLOAT_EQ(30, text.fontSize);
  EXPECT_EQ(label->color, text.color);
}

TEST_F(DrawListTest, ColoursCarryTheStateTintAndTheGroupsAlpha) {
  play->interactable = false;
  // The group sits on the panel and covers the panel's own image as well as the button and label
  // below it. The toast hangs from another canvas and keeps its alpha.
  panel->AddComponent<platform::CanvasGroup>()->alpha = 0.5f;
  Build();
  const Color disabled = play->colors.disabledColor;
  EXPECT_EQ((Color{1, 1, 1, 0.5f}), list.commands[0].color);  // the panel itself
  EXPECT_EQ((Color{disabled.r, disabled.g, disabled.b, disabled.a * 0.5f}), list.commands[1].color);
  EXPECT_FLOAT_EQ(label->color.a * 0.5f, list.commands[2].color.a);  // labels are not tinted

  // Channels out of range leave clamped: a script's "100" is white, a negative alpha unseen.
  play->interactable = true;
  // Red, green and blue of 100 come out as 1. The alpha of 1 is in range and is only halved by the
  // group, hence the 0.5 below.
  play->gameObject->GetComponent<platform::Image>()->color = {100, 100, 100, 1};
  // With a negative alpha the label gets no command at all, so the toast moves up from index 3 to
  // 2.
  label->color = {0.5f, -3, std::nanf(""), -0.5f};
  EXPECT_EQ((std::vector<std::string>{"image 0 panel", "image 0 button", "image 1 toast"}), Build());
  EXPECT_EQ((Color{1, 1, 1, 0.5f}), list.commands[1].color);

  // A group at alpha 0 removes its whole subtree from the list instead of leaving invisible
  // commands in it.
  panel->GetComponent<platform::CanvasGroup>()->alpha = 0;
  EXPECT_EQ(std::vector<std::string>{"image 1 toast"}, Build());
}

TEST_F(DrawListTest, FocusFollowsItsCanvasOnlyAfterNavigationAndTheOpenListIsLast) {
  events->SetSelected(play);
  EXPECT_EQ(4u, Build().size());  // selected by the pointer: no focus drawn
  // Nothing else here can be selected, so the move leaves the selection on the button. Its one
  // effect is that the focus becomes visible.
  events->Navigate(platform::NavDirection::Up);
  Frame();
  ASSERT_EQ(play, events->Selected());
  EXPECT_EQ((std::vector<std::string>{"image 0 panel", "image 0 button", "text 0 Play", "focus 0",
                                      "image 1 toast"}),
            Build());
  // The focus takes the button's own rectangle and comes after the button's label, yet still below
  // the next canvas.
  EXPECT_EQ((platform::Rect{50, 50, 200, 100}), list.commands[3].rect);

  auto* dropdown = MakeBox("Method", panel, {600, 600, 400, 100})->AddComponent<platform::Dropdown>();
  dropdown->AddOptions({"Tilt", "Joystick"});
  dropdown->SetValue(1);
  dropdown->Show();
  const std::vector<std::string> all = Build();
  // Guards the step back from end() below, which is undefined on a list of fewer than four
  // commands.
  ASSERT_GE(all.size(), 4u);
  // Background, the highlighted row (the current value), then the two labels, over the overlay.
  EXPECT_EQ((std::vector<std::string>{"image 2147483647 ", "text 2147483647 Tilt", "image 2147483647 ",
                                      "text 2147483647 Joystick"}),
            std::vector<std::string>(all.end() - 4, all.end()));
  // The last four commands are the background, "Tilt", the highlight and "Joystick". The highlight
  // comes just before the label of the row it marks, so it is the second from the end.
  EXPECT_EQ(dropdown->itemHighlightColor, list.commands[list.commands.size() - 2].color);
  // With y pointing up, the control covers 300 to 350 pixels. The rows hang below it at the same
  // height, the first from 250 and the second from 200.
  EXPECT_EQ((platform::Rect{300, 200, 200, 50}), list.commands[list.commands.size() - 1].rect);  // second row
}

// A line around a player's name is drawn with the pattern in the player's language and the name
// as typed; once a script sets the text anew, it is an ordinary text again.
TEST_F(DrawListTest, ALineIsDrawnWithItsPartsUntilTheTextIsSetAgain) {
  auto catalogue = std::make_shared<platform::TextCatalogue>();
  std::string error;
  ASSERT_TRUE(
      catalogue->LoadLanguage("en", R"({"name": "English", "texts": ["Play", "{} has no score"]})", error));
  ASSERT_TRUE(catalogue->LoadLanguage(
      "de", R"({"name": "Deutsch", "texts": {"Play": "Spielen", "{} has no score": "{} hat keine Punkte"}})",
      error));
  catalogue->Use("de");
  engine.SetService<platform::TextCatalogue>(catalogue);

  label->SetLine("{} has no score", {"Play"});
  EXPECT_EQ(label->text, "Play has no score");
  EXPECT_EQ(Build()[2], "text 0 Play hat keine Punkte");
  label->text = "Play";
  EXPECT_EQ(label->Line(), nullptr);
  EXPECT_EQ(Build()[2], "text 0 Spielen");
  label->SetLine("{} has no score", {"{} has no score"});
  EXPECT_EQ(Build()[2], "text 0 {} has no score hat keine Punkte");
}

}  // namespace
