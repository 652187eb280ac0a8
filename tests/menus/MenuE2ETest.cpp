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

// A key chosen on the keys-and-buttons page is there after a restart; a stored list that cannot
// be read gives the default keys at the next launch, says so in the log, and loses nothing else.
TEST(MenuEndToEnd, AChosenKeyOutlivesARestartAndABadListGivesTheDefaults) {
  sparkbot::test::ProgramRunner runner("menu-keys");
  const std::string open =
      "frames 2\n"
      "click Canvas/MainMenuScreen/Settings\n"
      "click Canvas/Options/Controls\n"
      "click Canvas/Controls/Bindings\n";  // 1-4
  auto first = runner.Run(open +
                          "click Canvas/Bindings/Jump/Key\n"  // 5
                          "frames 1\n"
                          "press <Keyboard>/k\n"
                          "frames 2\n"
                          "release <Keyboard>/k\n"
                          "frames 2\n"
                          "get keyBindings\n");  // 11
  ASSERT_EQ(first.exitCode, 0) << first.raw.substr(0, 2000);
  EXPECT_EQ(first.Line(11)["value"], "left=a,right=d,jump=k,wipe=leftShift,pause=escape");

  auto second = runner.Run(open +
                           "tree Canvas/Bindings/Jump/Key/Text\n"  // 5
                           "set keyBindings string \"left=a,right=a,jump=k,wipe=u,pause=p\"\n"
                           "set money int 77\n");
  ASSERT_EQ(second.exitCode, 0) << second.raw.substr(0, 2000);
  EXPECT_EQ(second.Line(5)["tree"]["components"][1]["text"], "K") << second.Line(5).dump();

  auto third = runner.Run(open +
                          "tree Canvas/Bindings/Jump/Key/Text\n"  // 5
                          "log grep keyBindings\n"                // 6
                          "get money\n");                         // 7
  ASSERT_EQ(third.exitCode, 0) << third.raw.substr(0, 2000);
  EXPECT_EQ(third.Line(5)["tree"]["components"][1]["text"], "Space");
  EXPECT_NE(third.Line(6).dump().find("cannot be read (\\\"a\\\" is bound to both left and right)"),
            std::string::npos)
      << third.Line(6).dump();
  EXPECT_EQ(third.Line(7)["value"], 77);
}

}  // namespace
