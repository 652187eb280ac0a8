// A pause taken while slow motion climbs back, through the driver: the pause ramp's last step
// and a climb step used to fall due in the same frame, leaving the time scale at 0.001 and
// climbing on behind the menu. Paused on either of two neighbouring frames, the game now stands
// at 0 for a minute, and the resume brings it back to full speed.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ProgramRunner.h"

namespace {

TEST(PauseEndToEnd, PauseDuringSlowMotionsClimbStaysAtZero) {
  for (int extraFrames : {0, 1}) {
    sparkbot::test::ProgramRunner runner("pause-slowmo-" + std::to_string(extraFrames));
    auto r = runner.Run(
        "frames 1\n"                     // 1
        "set hasPlayedTutorial int 1\n"  // 2
        "load Endless\n"                 // 3
        "console heal 50\n"              // 4
        "frames 2\n"                     // 5
        "console slowmo\n"               // 6
        "advance 6.5\n"                  // 7
        "frames " +
        std::to_string(extraFrames) +
        "\n"                                // 8
        "press <Keyboard>/escape\n"         // 9
        "frames 1\n"                        // 10
        "release <Keyboard>/escape\n"       // 11
        "advance 1\n"                       // 12
        "timescale\n"                       // 13
        "advance 60\n"                      // 14
        "timescale\n"                       // 15
        "tree Canvas/PausePanel\n"          // 16
        "click Canvas/PausePanel/Resume\n"  // 17
        "advance 4\n"                       // 18
        "timescale\n");                     // 19
    ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
    EXPECT_EQ(r.Line(13)["timeScale"], 0.0) << extraFrames;
    EXPECT_EQ(r.Line(15)["timeScale"], 0.0) << extraFrames;
    EXPECT_EQ(r.Line(16)["tree"]["active"], true);
    EXPECT_EQ(r.Line(19)["timeScale"], 1.0) << extraFrames;
  }
}

}  // namespace
