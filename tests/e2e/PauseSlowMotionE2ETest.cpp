// A pause taken while slow motion climbs back, through the driver: the pause ramp's last step
// and a climb step used to fall due in the same frame, leaving the time scale at 0.001 and
// climbing on behind the menu. Paused on either of two neighbouring frames, the game now stands
// at 0 for a minute, and the resume brings it back to full speed.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/ProgramRunner.h"

namespace {

TEST(PauseEndToEnd, PauseDuringSlowMotionsClimbStaysAtZero) {
  for (int extraFrames : {0, 1}) {
    sparkbot::test::ProgramRunner runner("pause-slowmo-" + std::to_string(extraFrames));
    auto r = runner.Run(
        "frames 1\n"                     // 1
        "set hasPlayedTutorial int 1\n"  // 2
        "set deaths int 1\n"             // 3: no first-run help
        "load Endless\n"                 // 4
        "console heal 50\n"              // 5
        "frames 2\n"                     // 6
        "console slowmo\n"               // 7
        "advance 6.5\n"                  // 8
        "frames " +
        std::to_string(extraFrames) +
        "\n"                                // 9
        "press <Keyboard>/escape\n"         // 10
        "frames 1\n"                        // 11
        "release <Keyboard>/escape\n"       // 12
        "advance 1\n"                       // 13
        "timescale\n"                       // 14
        "advance 60\n"                      // 15
        "timescale\n"                       // 16
        "tree Canvas/PausePanel\n"          // 17
        "click Canvas/PausePanel/Resume\n"  // 18
        "advance 4\n"                       // 19
        "timescale\n");                     // 20
    ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
    EXPECT_EQ(r.Line(14)["timeScale"], 0.0) << extraFrames;
    EXPECT_EQ(r.Line(16)["timeScale"], 0.0) << extraFrames;
    EXPECT_EQ(r.Line(17)["tree"]["active"], true);
    EXPECT_EQ(r.Line(20)["timeScale"], 1.0) << extraFrames;
  }
}

}  // namespace
