// The player's pieces that meet across scenes, each through the driver: the wipes badge riding
// over the robot, the tilt pages reached from the pause menu, the jump and wipe buttons' layout
// chosen in the main menu, and the shop's window onto the background video.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/common/ProgramRunner.h"
#include "tests/common/TreeDump.h"

namespace {

using nlohmann::json;

using sparkbot::test::Child;
using sparkbot::test::Component;

// The centre x of a UI object's rectangle, in canvas units (pixels of the 1080 x 1920 screen).
float CentreX(const json& node) {
  // The rectangle is read as left edge at index 0 and width at index 2, so a rect starting at 500
  // and 80 wide has its centre at 540. The component pointer is dereferenced unchecked, so the
  // node passed in must carry a RectTransform.
  const json& rect = (*Component(node, "RectTransform"))["rect"];
  return rect[0].get<float>() + rect[2].get<float>() / 2;
}

// The badge is the one place the run counts the wipes: nothing else in the run's interface says
// "Wipes".
TEST(PlayerGapsEndToEnd, WipeBadgeRidesOverTheRobotAndStaysWhenItIsGone) {
  sparkbot::test::ProgramRunner runner("wipe-badge");
  // Replies are looked up by script line, counted from 1. A line added or removed here shifts the
  // later numbers, so the Line(n) calls below must move with it.
  auto r = runner.Run(
      "set hasPlayedTutorial int 1\n"           // 1
      "set deaths int 1\n"                      // 2: no first-run help
      "load Endless\n"                          // 3
      "frames 3\n"                              // 4
      "tilt 0.4\n"                              // 5: steer right
      "advance 0.8\n"                           // 6
      "tilt 0\n"                                // 7
      "frames 2\n"                              // 8
      "tree Player\n"                           // 9
      "tree Canvas/RunInterface/WipeBadge\n"    // 10
      "tree Canvas/RunInterface\n"              // 11
      "console damage 3\n"                      // 12: the run ends, the robot goes
      "advance 1\n"                             // 13
      "tree Canvas/RunInterface/WipeBadge\n"    // 14
      "advance 1\n"                             // 15
      "tree Canvas/RunInterface/WipeBadge\n");  // 16
  // An assertion, not an expectation: the lookups below need the replies of a script that ran to
  // its end.
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  const float robotX = r.Line(9)["tree"]["position"][0].get<float>();
  // The steering must really have moved the robot. Near x = 0 a badge fixed in the middle of the
  // screen would pass the next check too; beyond 1 the expected offset is over 96 pixels, far
  // outside the tolerance of 8.
  ASSERT_GT(robotX, 1.0f);
  // 97 pixels a world unit, the arena's middle at pixel 540.
  const json& badge = r.Line(10)["tree"];
  EXPECT_NEAR(CentreX(badge), 540.0f + 96.0f * robotX, 8.0f);
  EXPECT_EQ((*Component(*Child(badge, "WipesText"), "Text"))["text"], "Wipes: 3");
  // The robot exploded at the end of the run: the badge keeps its place.
  const float leftAt = CentreX(r.Line(14)["tree"]);
  // The badge may have moved a little with the robot between the first dump and the end of the
  // run, hence 8 pixels of room. The check after it allows none: once the robot is gone, another
  // second must not move the badge at all.
  EXPECT_NEAR(leftAt, CentreX(badge), 8.0f);
  EXPECT_EQ(CentreX(r.Line(16)["tree"]), leftAt);
  int counters = 0;
  // Walks the dump depth first. It is a std::function captured by reference because the lambda has
  // to call itself by name.
  std::function<void(const json&)> walk = [&](const json& node) {
    // Each node is judged by its own active flag; the children of an inactive node are still
    // visited. A node without the flag counts as inactive.
    if (const json* text = Component(node, "Text"); text != nullptr && node.value("active", false)) {
      const std::string t = (*text)["text"];
      // Either spelling of the count is caught, and a text that holds both still adds only one.
      if (t.find("Wipes") != std::string::npos || t.find("x3") != std::string::npos) ++counters;
    }
    // Indexing a const json object with a missing key is undefined behaviour, so a node without
    // children has to be tested first.
    if (node.contains("children")) {
      for (const json& c : node["children"]) walk(c);
    }
  };
  // This dump was taken before the damage, with the run still going. It includes the badge itself,
  // which is why the expected count is 1 and not 0.
  walk(r.Line(11)["tree"]);
  EXPECT_EQ(counters, 1);
}

// Goes down from the pause panel through Settings and the tilt page to the calibration, then one
// step back up by the pause key, with the game paused throughout.
TEST(PlayerGapsEndToEnd, TiltPagesFromThePauseMenu) {
  sparkbot::test::ProgramRunner runner("pause-tilt");
  auto r = runner.Run(
      "set hasPlayedTutorial int 1\n"                   // 1
      "set deaths int 1\n"                              // 2: no first-run help
      "load Endless\n"                                  // 3
      "frames 3\n"                                      // 4
      "press <Keyboard>/escape\n"                       // 5
      "frames 1\n"                                      // 6
      "release <Keyboard>/escape\n"                     // 7
      "advance 1\n"                                     // 8
      "click Canvas/PausePanel/Settings\n"              // 9
      "click Canvas/Settings/Tilt\n"                    // 10
      "tree Canvas/TiltConfiguration\n"                 // 11
      "value Canvas/TiltConfiguration/Sensitivity 6\n"  // 12
      "get tiltSensitivity\n"                           // 13
      "click Canvas/TiltConfiguration/Calibrate\n"      // 14
      "tilt 0.2\n"                                      // 15
      "advance 2\n"                                     // 16
      "press <Keyboard>/escape\n"                       // 17: ignored while calibrating
      "frames 1\n"                                      // 18
      "release <Keyboard>/escape\n"                     // 19
      "frames 1\n"                                      // 20
      "tree Canvas/TiltCalibration\n"                   // 21
      "advance 6\n"                                     // 22: counted in real time, paused
      "get CalibratedTilt\n"                            // 23
      "tree Canvas/TiltCalibration\n"                   // 24
      "press <Keyboard>/escape\n"                       // 25: back to the settings page
      "frames 1\n"                                      // 26
      "release <Keyboard>/escape\n"                     // 27
      "frames 1\n"                                      // 28
      "tree Canvas/TiltConfiguration\n"                 // 29
      "tree Canvas/Settings\n"                          // 30
      "timescale\n"                                     // 31
      "set controlMethod int 1\n"                       // 32
      "click Canvas/Settings/Back\n"                    // 33
      "click Canvas/PausePanel/Settings\n"              // 34
      "tree Canvas/Settings/Tilt\n");                   // 35
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  EXPECT_EQ(r.Line(11)["tree"]["active"], true);
  // Read back while the page is still open: the slider's value is stored as it changes, without
  // waiting for the page to close.
  EXPECT_EQ(r.Line(13)["value"], 6.0);
  EXPECT_EQ(r.Line(21)["tree"]["active"], true) << "the pause key leaves the calibration alone";
  // The tilt of 0.2 is set only after the click on Calibrate, so the stored value has to come from
  // the countdown and not from the moment of the click.
  EXPECT_NEAR(r.Line(23)["value"].get<double>(), 0.2, 1e-6);
  // Between the dump that showed the panel and this one the script only lets time pass, so no key
  // or click can have closed it.
  EXPECT_EQ(r.Line(24)["tree"]["active"], false) << "the panel closed itself";
  // One press goes back one page: the tilt page closes and Settings, checked next, is up.
  EXPECT_EQ(r.Line(29)["tree"]["active"], false);
  EXPECT_EQ(r.Line(30)["tree"]["active"], true);
  EXPECT_EQ(r.Line(31)["timeScale"], 0.0) << "still paused";
  // The control method changes while Settings is open, and the page is left and opened again
  // before the dump. The check therefore covers the button's state on opening, not an update of a
  // page already showing.
  EXPECT_EQ(r.Line(35)["tree"]["active"], false) << "offered only while tilt steers";
}

TEST(PlayerGapsEndToEnd, ButtonLayoutChosenInTheMenuShowsInTheRun) {
  sparkbot::test::ProgramRunner runner("layouts");
  // Both dumps, before and after the layout change, start from this parent object, so the same
  // child lookups serve for each layout.
  const std::string buttons = "Canvas/RunInterface/Controls/RightButtons";
  auto r = runner.Run(
      "set hasPlayedTutorial int 1\n"            // 1
      "set deaths int 1\n"                       // 2: no first-run help
      "advance 0.5\n"                            // 3
      "click Canvas/MainMenuScreen/Settings\n"   // 4
      "click Canvas/Options/Controls\n"          // 5
      "tree Canvas/Controls/StackedChosen\n"     // 6
      "click Canvas/Controls/SideBySide\n"       // 7
      "get controls\n"                           // 8
      "tree Canvas/Controls/StackedChosen\n"     // 9
      "tree Canvas/Controls/SideBySideChosen\n"  // 10
      "load Endless\n"                           // 11
      "frames 3\n"                               // 12
      "tree " +
      buttons +
      "\n"                                // 13
      "set controls int 1\n"              // 14
      "press <Keyboard>/escape\n"         // 15: the buttons hide and show again
      "frames 1\n"                        // 16
      "release <Keyboard>/escape\n"       // 17
      "advance 1\n"                       // 18
      "click Canvas/PausePanel/Resume\n"  // 19
      "frames 2\n"                        // 20
      "tree " +
      buttons + "\n");  // 21
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  EXPECT_EQ(r.Line(6)["tree"]["active"], true) << "layout 1 after a launch";
  // Side by side is stored as 2; the script later writes 1 to get the stacked layout back.
  EXPECT_EQ(r.Line(8)["value"], 2);
  EXPECT_EQ(r.Line(9)["tree"]["active"], false);
  EXPECT_EQ(r.Line(10)["tree"]["active"], true);

  const json& side = r.Line(13)["tree"];
  // Stops the test if the layout is absent, before the button lookups below dereference their
  // results.
  ASSERT_NE(Child(side, "SideBySideButtons"), nullptr);
  const float jumpX = CentreX(*Child(side, "JumpButton"));
  // With the jump button centred at 900, for example, the wipe button has to be centred at 660.
  EXPECT_NEAR(CentreX(*Child(side, "WipeButton")), jumpX - 240.0f, 0.5f) << "side by side";

  const json& stacked = r.Line(21)["tree"];
  ASSERT_NE(Child(stacked, "StackedButtons"), nullptr);
  EXPECT_EQ(Child(stacked, "SideBySideButtons"), nullptr) << "the old layout went with the hiding";
  // The comparison is with the jump button's centre from the side by side layout. It holds only if
  // the wipe button has moved 240 pixels right, into the column where the jump button stood
  // before.
  EXPECT_NEAR(CentreX(*Child(stacked, "WipeButton")), jumpX, 0.5f) << "one over the other";
}

// The script only steps the selection on and leaves again; it never equips the second background.
// That is why the first clip has to return at the end.
TEST(PlayerGapsEndToEnd, ShopPlaysTheBackgroundUnderTheCursorAndTheEquippedOneAfter) {
  sparkbot::test::ProgramRunner runner("shop-video");
  const std::string window = "Canvas/CustomizationScreen/Content/Backgrounds/Video";
  auto r = runner.Run(
      "advance 1\n"                                                  // 1
      "click Canvas/MainMenuScreen/Shop\n"                           // 2
      "frames 3\n"                                                   // 3
      "tree Canvas/BackgroundVideo\n"                                // 4
      "click Canvas/CustomizationScreen/Content/Backgrounds/Next\n"  // 5
      "frames 3\n"                                                   // 6
      "tree Canvas/BackgroundVideo\n"                                // 7
      "tree " +
      window +
      "\n"                                               // 8
      "click Canvas/CustomizationScreen/Content/Back\n"  // 9
      "frames 2\n"                                       // 10
      "tree Canvas/BackgroundVideo\n");                  // 11
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  // Takes a script line number, which must be one of the BackgroundVideo dumps: the VideoPlayer
  // component is dereferenced without a check.
  auto clip = [&](int line) { return (*Component(r.Line(line)["tree"], "VideoPlayer"))["clip"]; };
  EXPECT_EQ(clip(4), "bg_video") << "the equipped background";
  EXPECT_EQ(clip(7), "lab_video") << "the next one, previewed";
  // A search with rfind from position 0 can match only at the start, so this is a prefix test.
  // What follows the prefix in the sprite's name is left open.
  EXPECT_EQ((*Component(r.Line(8)["tree"], "Image"))["sprite"].get<std::string>().rfind("lab_video_", 0), 0u);
  EXPECT_EQ(clip(11), "bg_video") << "back to the equipped one on leaving";
}

}  // namespace
