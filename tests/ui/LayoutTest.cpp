// Rect transform layout: anchors, pivot, offsets, nesting and scale, and canvas scaling.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/UiFixture.h"

namespace {

using platform::Canvas;
using platform::GameObject;
using platform::Rect;
using platform::RectTransform;
using platform::Vec2;

// Compares the four numbers within a thousandth, because scales and square roots in float rarely
// come out exact. The label what tells which case failed when many run through one loop.
void ExpectRect(const Rect& expected, const Rect& actual, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, 1e-3) << what;
  EXPECT_NEAR(expected.y, actual.y, 1e-3) << what;
  EXPECT_NEAR(expected.width, actual.width, 1e-3) << what;
  EXPECT_NEAR(expected.height, actual.height, 1e-3) << what;
}

// One placement: the anchors are fractions of the parent, while the position and size deltas are
// in its units. The expected rectangle is in the same space as the parent, not relative to the
// parent's corner.
struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect parent;
  Rect expected;
};

// The size is the anchor span times the parent's size, plus sizeDelta. The pivot picks a point
// within the anchor span, anchoredPosition shifts it, and the rectangle is laid so that its own
// pivot falls there. In the partial stretch, the width is 0.5 * 400 = 200 and x is 100 + 0.25 *
// 400 = 200; y is 200 + 0.5 * 800 + 10 = 610, as the pivot is at the bottom.
TEST(RectLayout, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
  const Rect screen{0, 0, 1000, 2000};
  const std::vector<LayoutCase> cases = {
      {"centred point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       screen,
       {450, 975, 100, 50}},
      {"top-right corner, pivot in the corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -20},
       {100, 50},
       screen,
       {890, 1930, 100, 50}},
      {"stretched with a margin",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -40},
       screen,
       {10, 20, 980, 1960}},
      {"stretched across, fixed height",
       {0, 0.5f},
       {1, 0.5f},
       {0, 0},
       {5, 0},
       {0, 100},
       screen,
       {5, 1000, 1000, 100}},
      {"partial stretch in a parent away from the origin",
       {0.25f, 0.5f},
       {0.75f, 0.5f},
       {0.5f, 0},
       {0, 10},
       {0, 60},
       {100, 200, 400, 800},
       {200, 610, 200, 60}},
      {"safe area without the top 5%",
       {0, 0},
       {1, 0.95f},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {0, 0, 1080, 1920},
       {0, 0, 1080, 1824}},
  };
  // No canvas or parent object is needed, since ComputeRect gets the parent's rectangle as an
  // argument.
  platform::Engine engine;
  for (const auto& c : cases) {
    RectTransform* rt = engine.CreateObject(c.name)->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    ExpectRect(c.expected, rt->ComputeRect(c.parent), c.name);
  }
}

// An edge is set through anchoredPosition and sizeDelta together, in shares that depend on the
// pivot. With pivot x 0.2, a left offset of 10 needs sizeDelta -10 and anchoredPosition 8: 200 + 8
// - 0.2 * 990 = 10, and the right edge stays at 1000.
TEST(RectLayout, SettingOneOffsetMovesOnlyThatEdgeWhateverThePivot) {
  platform::Engine engine;
  const Rect parent{0, 0, 1000, 2000};
  for (Vec2 pivot : {Vec2{0.5f, 0.5f}, Vec2{0.2f, 0.7f}, Vec2{1, 0}}) {
    RectTransform* rt = engine.CreateObject("panel")->AddComponent<RectTransform>();
    rt->Stretch();
    rt->pivot = pivot;
    rt->SetOffsetMin({10, 20});
    ExpectRect({10, 20, 990, 1980}, rt->ComputeRect(parent), "after offsetMin");
    // The right edge goes to 970 and the top to 1960. The lower left corner must stay at (10, 20),
    // which leaves 960 by 1940.
    rt->SetOffsetMax({-30, -40});
    ExpectRect({10, 20, 960, 1940}, rt->ComputeRect(parent), "after offsetMax");
    EXPECT_NEAR(rt->OffsetMin().x, 10, 1e-4);
    EXPECT_NEAR(rt->OffsetMin().y, 20, 1e-4);
    EXPECT_NEAR(rt->OffsetMax().x, -30, 1e-4);
    EXPECT_NEAR(rt->OffsetMax().y, -40, 1e-4);
  }
}

// One window size with its match value: 0 follows the width, 1 the height, and values between
// blend the two.
struct ScaleCase {
  int width, height;
  float match;
  float expectedScale;
  Rect expectedRoot;  // canvas units
};

// The reference is 1080 x 1920. The two ratios are blended as powers, (width / 1080)^(1 - match) *
// (height / 1920)^match, not as a plain average: at 2160 x 960 the ratios 2 and 0.5 cancel out to
// 1, where an average would give 1.25. The root rectangle is the window divided by that scale, so
// 1080 x 2400 at 1.25 becomes 864 x 1920.
TEST(RectLayout, CanvasScalesFromTheReferenceResolution) {
  const std::vector<ScaleCase> cases = {
      {1080, 1920, 0.5f, 1.0f, {0, 0, 1080, 1920}},
      {540, 960, 0.5f, 0.5f, {0, 0, 1080, 1920}},
      {1080, 2400, 0.0f, 1.0f, {0, 0, 1080, 2400}},  // width decides: taller screen, more height
      {1080, 2400, 1.0f, 1.25f, {0, 0, 864, 1920}},  // height decides
      {1080, 2400, 0.5f, std::sqrt(1.25f), {0, 0, 1080 / std::sqrt(1.25f), 2400 / std::sqrt(1.25f)}},
      {2160, 960, 0.5f, 1.0f, {0, 0, 2160, 960}},  // twice as wide, half as tall
      {0, 0, 0.5f, 1.0f, {0, 0, 0, 0}},            // a minimised window: empty, no NaN
  };
  for (const auto& c : cases) {
    // A new engine for each case, so that no canvas or screen of an earlier size is left over.
    platform::Engine engine;
    auto screen = std::make_shared<platform::HeadlessScreen>();
    screen->width = c.width;
    screen->height = c.height;
    engine.SetScreen(screen);
    Canvas* canvas = engine.CreateObject("Canvas")->AddComponent<Canvas>();
    canvas->matchWidthOrHeight = c.match;
    const std::string what =
        std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match);
    EXPECT_NEAR(c.expectedScale, canvas->ScaleFactor(), 1e-4) << what;
    ExpectRect(c.expectedRoot, canvas->RootRect(), what);
  }
}

class NestedLayout : public sparkbot::test::UiFixture {
 protected:
  // A half-size screen (scale 0.5), a panel over the lower half, and a 200 x 100 button in
  // its centre scaled by 0.5, with a label filling the button.
  NestedLayout() {
    screen->width = 540;
    screen->height = 960;
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* panel = engine.CreateObject("Panel", canvas);
    auto* prt = panel->AddComponent<RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 0.5f};
    prt->sizeDelta = {0, 0};
    button = engine.CreateObject("Button", panel);
    buttonRect = button->AddComponent<RectTransform>();
    // Only the size is set. The default anchors and pivot keep the button in the middle of the
    // panel, at (540, 480) in canvas units.
    buttonRect->sizeDelta = {200, 100};
    button->transform.localScale = {0.5f, 0.5f};
    label = engine.CreateObject("Label", button);
    label->AddComponent<RectTransform>()->Stretch();
  }
  GameObject* button = nullptr;
  RectTransform* buttonRect = nullptr;
  GameObject* label = nullptr;
};

TEST_F(NestedLayout, ScaleShrinksAboutThePivotAndCarriesToChildren) {
  // Canvas units: panel (0,0,1080,960); button (440,430,200,100) halved about (540,480).
  ExpectRect({490, 455, 100, 50}, buttonRect->CanvasRect(), "button, canvas units");
  // The canvas rectangle just checked, times the canvas scale of 0.5.
  ExpectRect({245, 227.5f, 50, 25}, buttonRect->PixelRect(), "button, pixels");
  // The label has no scale of its own. It fills the button's 200 x 100 units and shrinks with the
  // button, so both cover the same pixels.
  ExpectRect({245, 227.5f, 50, 25}, label->GetComponent<RectTransform>()->PixelRect(), "label, pixels");
  // An object without a rect transform fills its parent.
  GameObject* bare = engine.CreateObject("Bare", button);
  // ResolveUiNode is used because the bare object has no rect transform to ask. It gets the
  // button's rectangle with the button's scale already applied.
  ExpectRect({245, 227.5f, 50, 25}, platform::ResolveUiNode(bare).PixelRect(), "bare child");
  // Objects outside any canvas have no place on screen.
  EXPECT_EQ(nullptr, platform::ResolveUiNode(engine.CreateObject("World")).canvas);
}

TEST_F(NestedLayout, ScreenPointsMapToTheRectanglesOwnUnitsAndBack) {
  Vec2 local;
  // The local point is measured from the pivot, and pixel (270, 240) is the button's centre, so it
  // comes out as zero.
  ASSERT_TRUE(buttonRect->ScreenPointToLocal({270, 240}, local));
  EXPECT_NEAR(0, local.x, 1e-3);
  EXPECT_NEAR(0, local.y, 1e-3);
  ASSERT_TRUE(buttonRect->ScreenPointToLocal({295, 252.5f}, local));  // upper-right corner
  // The corner is 25 pixels from the centre. Undoing the canvas scale and then the button's own,
  // 25 / 0.5 / 0.5, gives 100, half of the unscaled width.
  EXPECT_NEAR(100, local.x, 1e-3);
  EXPECT_NEAR(50, local.y, 1e-3);

  // The position is that of the pivot in screen pixels, not canvas units: a 50 x 25 pixel button
  // centred on (100, 300) starts at (75, 287.5).
  buttonRect->SetPosition({100, 300});
  EXPECT_NEAR(100, buttonRect->Position().x, 1e-3);
  EXPECT_NEAR(300, buttonRect->Position().y, 1e-3);
  ExpectRect({75, 287.5f, 50, 25}, buttonRect->PixelRect(), "moved button");

  // With a scale of zero the mapping cannot be undone. The point is the button's own position, so
  // the refusal comes from the scale and not from a miss.
  button->transform.localScale = {0, 0};
  EXPECT_FALSE(buttonRect->ScreenPointToLocal({100, 300}, local));
}

}  // namespace
