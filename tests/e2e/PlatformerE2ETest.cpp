// The platformer mode played through the driver from the main menu: run and jump onto a spawned
// platform, pause (time stands), fall below the screen (time survived and a new best time),
// restart, and go back to the menu. Positions are read through the object tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/ProgramRunner.h"
#include "tests/common/TreeDump.h"

namespace {

using nlohmann::json;

using sparkbot::test::Collect;
using sparkbot::test::Component;
using sparkbot::test::TextOf;

// On the end panel the pause key steps back, as from every page: to the main menu.
TEST(PlatformerEndToEnd, ThePauseKeyOnTheEndPanelGoesBackToTheMenu) {
  sparkbot::test::ProgramRunner runner("platformer-end-key");
  auto r = runner.Run(
      "advance 0.5\n"                             // 1
      "click Canvas/MainMenuScreen/Platformer\n"  // 2
      "frames 2\n"                                // 3
      "press <Keyboard>/d\n"                      // 4
      "advance 1.3\n"                             // 5
      "press <Keyboard>/space\n"                  // 6
      "frames 1\n"                                // 7
      "release <Keyboard>/space\n"                // 8
      "advance 0.9\n"                             // 9
      "release <Keyboard>/d\n"                    // 10
      "advance 9\n"                               // 11: carried into the left edge, it falls
      "tree Canvas/EndPanel\n"                    // 12
      "press <Keyboard>/escape\n"                 // 13
      "frames 1\n"                                // 14
      "release <Keyboard>/escape\n"               // 15
      "frames 2\n"                                // 16
      "tree Canvas/MainMenuScreen\n");            // 17
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  ASSERT_EQ(r.Line(12)["tree"]["active"], true);
  EXPECT_EQ(r.Line(17)["tree"]["active"], true);
}

TEST(PlatformerEndToEnd, RunJumpPauseFallRestartAndBackToTheMenu) {
  sparkbot::test::ProgramRunner runner("platformer");
  auto r = runner.Run(
      "advance 0.5\n"                             // 1
      "click Canvas/MainMenuScreen/Platformer\n"  // 2
      "frames 2\n"                                // 3
      "tree Character\n"                          // 4
      "press <Keyboard>/d\n"                      // 5
      "advance 1.3\n"                             // 6
      "press <Keyboard>/space\n"                  // 7
      "frames 1\n"                                // 8
      "release <Keyboard>/space\n"                // 9
      "advance 0.9\n"                             // 10
      "release <Keyboard>/d\n"                    // 11
      "advance 1.0\n"                             // 12
      "tree\n"                                    // 13
      "press <Keyboard>/escape\n"                 // 14
      "frames 1\n"                                // 15
      "release <Keyboard>/escape\n"               // 16
      "frames 1\n"                                // 17
      "timescale\n"                               // 18
      "tree Canvas/PausePanel\n"                  // 19
      "tree Attempt\n"                            // 20
      "advance 2\n"                               // 21
      "tree Attempt\n"                            // 22
      "click Canvas/PausePanel/Panel/Resume\n"    // 23
      "advance 8\n"                               // 24
      "tree Canvas/EndPanel\n"                    // 25
      "get PlatformerBestTime\n"                  // 26
      "tree Attempt\n"                            // 27
      "click Canvas/EndPanel/Panel/Restart\n"     // 28
      "frames 2\n"                                // 29
      "tree Attempt\n"                            // 30
      "tree Character\n"                          // 31
      "press <Keyboard>/escape\n"                 // 32
      "frames 1\n"                                // 33
      "release <Keyboard>/escape\n"               // 34
      "frames 1\n"                                // 35
      "click Canvas/PausePanel/Panel/MainMenu\n"  // 36
      "frames 2\n"                                // 37
      "tree Canvas/MainMenuScreen\n"              // 38
      "timescale\n");                             // 39
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);

  // On the ground start, which the first platform's arrival does not disturb.
  const json& start = r.Line(4)["tree"];
  EXPECT_FLOAT_EQ(start["position"][0].get<float>(), -2.0f);
  EXPECT_TRUE((*Component(start, "PlatformerMovement"))["grounded"].get<bool>());

  // After the jump it stands on a spawned platform, well above the ground start.
  std::vector<const json*> nodes;
  Collect(r.Line(13)["tree"], nodes);
  const json* character = nullptr;
  const json* ground = nullptr;
  std::vector<const json*> platforms;
  for (const json* n : nodes) {
    const std::string name = n->value("name", "");
    if (name == "Character") character = n;
    if (name == "Ground") ground = n;
    if (name.find("Platform") != std::string::npos && name != "PlatformSpawner") platforms.push_back(n);
  }
  ASSERT_NE(character, nullptr);
  ASSERT_NE(ground, nullptr);
  ASSERT_FALSE(platforms.empty()) << "the spawner made platforms";
  const float x = (*character)["position"][0].get<float>();
  const float y = (*character)["position"][1].get<float>();
  EXPECT_TRUE((*Component(*character, "PlatformerMovement"))["grounded"].get<bool>());
  EXPECT_GT(y, (*ground)["position"][1].get<float>() + 2.0f);
  bool over = false;
  for (const json* p : platforms) {
    const json* box = Component(*p, "BoxCollider2D");
    ASSERT_NE(box, nullptr);
    const float half = (*box)["size"][0].get<float>() / 2;
    const float px = (*p)["position"][0].get<float>();
    over = over || (x > px - half && x < px + half);
  }
  EXPECT_TRUE(over) << "over one of the platforms";

  // Paused: the panel is up and the attempt's clock stands with time.
  EXPECT_EQ(r.Line(18)["timeScale"], 0.0);
  EXPECT_EQ(r.Line(19)["tree"]["active"], true);
  const double pausedAt = (*Component(r.Line(20)["tree"], "PlatformerRun"))["Timer"].get<double>();
  EXPECT_EQ((*Component(r.Line(22)["tree"], "PlatformerRun"))["Timer"].get<double>(), pausedAt);

  // Left standing, the platform carries it into the left wall and away from under it: it falls.
  const json& end = r.Line(25)["tree"];
  EXPECT_EQ(end["active"], true);
  const double survived = (*Component(r.Line(27)["tree"], "PlatformerRun"))["Timer"].get<double>();
  EXPECT_GT(survived, pausedAt);
  EXPECT_NEAR(r.Line(26)["value"].get<double>(), survived, 1e-4) << "a first attempt is the best";
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.1f s", survived);
  EXPECT_EQ(TextOf(end, "Result"), std::string("Time: ") + shown);
  EXPECT_EQ(TextOf(end, "Best"), std::string("New best: ") + shown);

  // Restarted: a fresh attempt on the ground start.
  const json* run = Component(r.Line(30)["tree"], "PlatformerRun");
  EXPECT_LT((*run)["Timer"].get<double>(), 0.1);
  EXPECT_FALSE((*run)["over"].get<bool>());
  EXPECT_FLOAT_EQ(r.Line(31)["tree"]["position"][0].get<float>(), -2.0f);

  // And from the pause panel back to the main menu, at full speed.
  EXPECT_EQ(r.Line(38)["tree"]["active"], true);
  EXPECT_EQ(r.Line(39)["timeScale"], 1.0);
}

}  // namespace
