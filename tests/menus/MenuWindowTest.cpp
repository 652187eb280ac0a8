// The main menu's pages in a real window, each saved as a PNG and checked on its pixels: every
// page looks different from the home page and from the others.
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/ui/UiCommands.h"
#include "scenes/Game.h"
#include "tests/common/WindowShot.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

// Each menu page is photographed in a run of its own, and the pictures are then compared pair by
// pair, so a click that leaves the menu on the wrong page shows up as two shots alike. ShootMenu
// reaches a page by its click list, and MeanDifference gives the average absolute grey difference
// per pixel. Pictures of different sizes, or an empty first one, give -1, which fails the test's
// "greater than 2" check instead of counting as different.
double MeanDifference(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h || a.Empty()) return -1.0;
  double sum = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) sum += std::abs(a.Grey(x, y) - b.Grey(x, y));
  }
  return sum / (static_cast<double>(a.w) * a.h);
}

class MenuWindowTest : public WindowShotTest {
 protected:
  MenuWindowTest() : WindowShotTest(MENU_SHOT_DIR) {}

  // Runs the game in a window on the main menu, clicking the paths at frame 20 one per frame,
  // and saves frame 60.
  Picture ShootMenu(const std::string& name, const std::vector<std::string>& clicks) {
    return ShootPicture({.name = name,
                         .frames = 60,
                         .scene = kFirstScene,
                         .prepare =
                             [](platform::PreferenceStore& p) {
                               p.WriteFloat(saved::kPlaytime, 5400.0f);
                               p.WriteInt(saved::kTotalJumps, 321);
                               p.WriteInt(saved::kDeaths, 12);
                               p.WriteInt(saved::kTotalMoney, 480);
                             },
                         .act =
                             [&](platform::Engine& engine, int frame) {
                               // Frames before 20 give a negative index and click nothing. With
                               // two clicks, frame 20 sends the first and frame 21 the second, so
                               // a button on a page is looked up only after the click that opens
                               // that page.
                               const int i = frame - 20;
                               if (i >= 0 && i < static_cast<int>(clicks.size())) {
                                 auto r = platform::ClickByPath(engine, clicks[static_cast<std::size_t>(i)]);
                                 // A failed click marks the test as failed but lets the run go on.
                                 EXPECT_TRUE(r.ok) << name << ": " << r.error;
                               }
                             }});
  }
};

TEST_F(MenuWindowTest, EveryPageLooksItsOwn) {
  const std::map<std::string, std::vector<std::string>> pages = {
      {"home", {}},
      {"endless", {"Canvas/MainMenuScreen/Endless"}},
      {"settings", {"Canvas/MainMenuScreen/Settings"}},
      {"controls", {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls"}},
      {"reset", {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Reset"}},
      {"statistics", {"Canvas/MainMenuScreen/Statistics"}},
      {"credits", {"Canvas/MainMenuScreen/Credits"}},
      {"online", {"Canvas/MainMenuScreen/Online"}},
      {"shop", {"Canvas/MainMenuScreen/Shop"}},
  };
  std::map<std::string, Picture> shots;
  for (const auto& [name, clicks] : pages) {
    shots[name] = ShootMenu(name, clicks);
    // Stops at the first missing picture, so the comparisons below work only on real ones.
    ASSERT_FALSE(shots[name].Empty()) << "no picture of " << name;
  }
  for (const auto& [a, pa] : shots) {
    for (const auto& [b, pb] : shots) {
      // Takes each pair once and no page with itself, which would differ by 0: nine pages make 36
      // comparisons.
      if (a < b) {
        EXPECT_GT(MeanDifference(pa, pb), 2.0) << a << " and " << b << " look alike";
      }
    }
  }
}

}  // namespace
}  // namespace sparkbot::test
