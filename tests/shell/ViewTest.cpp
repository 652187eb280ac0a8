// The letter-boxed view: the game keeps its 9:16 shape centred on whole pixels in any drawable,
// and window points land on the game pixel under them, on high-density displays and in the bars.
#include <gtest/gtest.h>

#include "platform/shell/View.h"

namespace {

using platform::Letterbox;
using platform::Rect;
using platform::Vec2;
using platform::WindowView;

// The expected numbers show the rounding. At 1920 x 1080 the width is 1080 * 9 / 16 = 607.5, cut
// to 607, and the left bar is (1920 - 607) / 2 = 656.5, cut to 656; the right bar gets the odd
// pixel and is 657 wide.
TEST(LetterboxTest, TheLargestCentredRectangleOfTheGamesShape) {
  struct Case {
    const char* what;
    float w, h;
    Rect want;
  };
  const Case cases[] = {
      {"exactly the game's shape", 540, 960, {0, 0, 540, 960}},
      {"wider: bars left and right", 1920, 1080, {656, 0, 607, 1080}},
      {"taller: bars above and below", 540, 1200, {0, 120, 540, 960}},
      {"a pixel too wide: the pixel is a bar", 541, 960, {0, 0, 540, 960}},
      {"a square: the width rounds down, the bar starts on a whole pixel", 1000, 1000, {219, 0, 562, 1000}},
  };
  for (const Case& c : cases) {
    const Rect r = Letterbox(c.w, c.h);
    EXPECT_EQ(r, c.want) << c.what << ": got " << r.x << " " << r.y << " " << r.width << " " << r.height;
    // Rounding the size or the offset up could push the far edge past the drawable.
    EXPECT_LE(r.x + r.width, c.w) << c.what;
    EXPECT_LE(r.y + r.height, c.h) << c.what;
  }
}

// Three steps show in the numbers: points are scaled to drawable pixels, the viewport's corner is
// taken off, and y is turned to count upwards. With two pixels a point, (270, 480) becomes (540,
// 960) from the top, and 1920 - 960 leaves y at 960. Points in a bar are not clamped: 100 - 656
// gives x = -556.
TEST(WindowViewTest, WindowPointsMapToGamePixelsFromTheBottomLeftOfTheViewport) {
  struct Case {
    const char* what;
    WindowView view;
    Vec2 point;  // window points, top-left origin
    Vec2 want;   // game pixels, bottom-left of the viewport
  };
  const Case cases[] = {
      {"the top-left corner of a window of the game's shape",
       WindowView::Of(540, 960, 540, 960),
       {0, 0},
       {0, 960}},
      {"the bottom-left corner", WindowView::Of(540, 960, 540, 960), {0, 960}, {0, 0}},
      {"a display of two pixels a point", WindowView::Of(1080, 1920, 540, 960), {270, 480}, {540, 960}},
      {"a wide window: the left bar is left of the game",
       WindowView::Of(1920, 1080, 1920, 1080),
       {656, 1080},
       {0, 0}},
      {"a point in the left bar is outside the game",
       WindowView::Of(1920, 1080, 1920, 1080),
       {100, 540},
       {-556, 540}},
      {"no window size yet: one pixel a point", WindowView::Of(540, 960, 0, 0), {10, 10}, {10, 950}},
  };
  for (const Case& c : cases) {
    const Vec2 p = c.view.ToGame(c.point.x, c.point.y);
    EXPECT_FLOAT_EQ(p.x, c.want.x) << c.what;
    EXPECT_FLOAT_EQ(p.y, c.want.y) << c.what;
  }
}

// Fractions are of the whole window, y downwards. The centre reads the same with or without the
// flip of y, so the top edge, 0 giving 1920, is what proves it.
TEST(WindowViewTest, AFingerIsAFractionOfTheWindow) {
  const WindowView view = WindowView::Of(1080, 1920, 540, 960);
  const Vec2 centre = view.FingerToGame(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(centre.x, 540);
  EXPECT_FLOAT_EQ(centre.y, 960);
  const Vec2 top = view.FingerToGame(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(top.y, 1920);
}

}  // namespace
