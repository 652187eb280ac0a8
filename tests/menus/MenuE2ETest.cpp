// The built program from its first scene: the home page's start button opens the endless-mode
// page, whose Play starts a run, held by the first-run help until its button is pressed; the
// launch was counted on the way.
#include <string>

#include <gtest/gtest.h>

#include "tests/common/ProgramRunner.h"

namespace {

TEST(MenuEndToEnd, HomePageStartsARun) {
  sparkbot::test::ProgramRunner runner("menu-play");
  auto r = runner.Run(
      "frames 2\n"                             // 1
      "click Canvas/MainMenuScreen/Endless\n"  // 2
      "click Canvas/EndlessPage/Play\n"        // 3
      "frames 2\n"                             // 4
      "tree GameManager\n"                     // 5
      "click Canvas/FirstTimeScreen/Close\n"   // 6
      "advance 3.5\n"                          // 7
      "get plays\n"                            // 8
      "get starts\n"                           // 9
      "get MusicVolume\n");                    // 10
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  EXPECT_EQ(r.Line(5)["tree"]["name"], "GameManager");
  EXPECT_EQ(r.Line(8)["value"], 1) << "the run is running: its play was counted 3 s in";
  EXPECT_EQ(r.Line(9)["value"], 1);
  EXPECT_EQ(r.Line(10)["value"], -15.0);
}

// The endless page's Play is hidden until the home page's start button opens the page.
TEST(MenuEndToEnd, PlayIsOnlyReachedThroughTheEndlessPage) {
  sparkbot::test::ProgramRunner runner("menu-hidden-play");
  auto r = runner.Run("frames 2\nclick Canvas/EndlessPage/Play\n");
  EXPECT_EQ(r.exitCode, 1) << r.raw.substr(0, 2000);
  EXPECT_EQ(r.Line(2)["cmd"], "click");
  EXPECT_TRUE(r.Line(2).contains("error")) << r.raw.substr(0, 2000);
}

}  // namespace
