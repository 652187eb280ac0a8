// A new player's first run without a window, as in one: the help freezes it until its button is
// clicked, the tutorial's hints then come one under the other, and once they are all up the
// pause key pauses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/ProgramRunner.h"

namespace {

using nlohmann::json;

// The names of the active children of a `tree` reply.
std::vector<std::string> ActiveChildren(const json& reply) {
  std::vector<std::string> names;
  for (const json& child : reply["tree"]["children"]) {
    if (child["active"] == true) names.push_back(child["name"]);
  }
  return names;
}

TEST(FirstRunEndToEnd, HelpClosedByClickThenTheHintsThenAPause) {
  sparkbot::test::ProgramRunner runner("first-run");
  std::string script =
      "load Endless\n"                        // 1
      "frames 2\n"                            // 2
      "timescale\n"                           // 3
      "tree Canvas/FirstTimeScreen\n"         // 4
      "advance 2\n"                           // 5
      "timescale\n"                           // 6
      "click Canvas/FirstTimeScreen/Close\n"  // 7
      "advance 1.5\n"                         // 8
      "tree Canvas/TutorialHints\n";          // 9
  // Hearts enough that nothing missed ends the run before the last hint, at 25 scaled seconds.
  for (int i = 0; i < 6; ++i) script += "advance 4\nconsole heal 3\n";  // 10 to 21
  script +=
      "tree Canvas/TutorialHints\n"  // 22
      "press <Keyboard>/escape\n"    // 23
      "frames 1\n"                   // 24
      "release <Keyboard>/escape\n"  // 25
      "advance 2\n"                  // 26
      "timescale\n"                  // 27
      "tree Canvas/PausePanel\n";    // 28
  auto r = runner.Run(script);
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);

  EXPECT_EQ(r.Line(3)["timeScale"], 0.0) << "the help freezes the run";
  EXPECT_EQ(r.Line(4)["tree"]["active"], true);
  EXPECT_EQ(r.Line(6)["timeScale"], 0.0) << "and keeps it frozen until someone presses its button";
  EXPECT_EQ(ActiveChildren(r.Line(9)), std::vector<std::string>{"TiltAnimation"});
  EXPECT_EQ(ActiveChildren(r.Line(22)),
            (std::vector<std::string>{"TiltAnimation", "TutorialText1", "TutorialText2", "TutorialText3",
                                      "HaveFunText"}));
  EXPECT_EQ(r.Line(27)["timeScale"], 0.0) << "the pause ramp has reached 0";
  EXPECT_EQ(r.Line(28)["tree"]["active"], true);
}

}  // namespace
