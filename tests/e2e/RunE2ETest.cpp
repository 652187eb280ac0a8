// A run of the endless mode through the driver: three spaced hits end it, and the statistics and
// the play time land in the saved data.
#include <gtest/gtest.h>

#include "tests/common/ProgramRunner.h"

namespace {

TEST(RunEndToEnd, ThreeSpacedHitsEndTheRunAndSaveItsStatistics) {
  sparkbot::test::ProgramRunner runner("three-hits");
  // Hits 3.2 s apart: each after the 3 s of invincibility the one before gave, and early
  // enough that nothing the spawner drops has reached the floor in between (the run is
  // deterministic: fixed frame step, seed 1).
  auto r = runner.Run(
      "load Endless\n"        // 1
      "advance 0.2\n"         // 2
      "console runjumps 4\n"  // 3
      "console damage\n"      // 4
      "advance 3.2\n"         // 5
      "console damage\n"      // 6
      "advance 3.2\n"         // 7
      "mark\n"                // 8
      "console damage\n"      // 9
      "advance 0.5\n"         // 10
      "console run\n"         // 11
      "get deaths\n"          // 12
      "get totalJumps\n"      // 13
      "get playtime\n"        // 14
      "get plays\n"           // 15
      "log since 0\n");       // 16
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  EXPECT_EQ(r.Line(4)["result"], "health=2");
  EXPECT_EQ(r.Line(6)["result"], "health=1");
  EXPECT_EQ(r.Line(9)["result"], "health=0");
  std::string run = r.Line(11)["result"];
  EXPECT_NE(run.find("gameOver=1"), std::string::npos) << run;
  EXPECT_EQ(r.Line(12)["value"], 1);
  EXPECT_EQ(r.Line(13)["value"], 4);
  // The run's timer when it ended: 6.6 s of frames at time scale 1.
  EXPECT_NEAR(r.Line(14)["value"].get<double>(), 6.6, 0.01);
  EXPECT_EQ(r.Line(15)["value"], 1) << "counted 3 s into the run";

  // The manager logs its timer every frame, as a plain number that only grows.
  const auto& lines = r.Line(16)["lines"];
  ASSERT_TRUE(lines.is_array());
  double last = -1.0;
  int numbers = 0;
  for (const auto& l : lines) {
    std::string s = l;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() && *end == '\0') {
      EXPECT_GE(v, last);
      last = v;
      ++numbers;
    }
  }
  EXPECT_EQ(numbers, r.Line(10)["frame"].get<int>()) << "one timer line per frame";
}

TEST(RunEndToEnd, ASceneLeftWithinThreeSecondsCountsNoPlay) {
  sparkbot::test::ProgramRunner runner("short-visit");
  auto r = runner.Run("load Endless\nadvance 2.9\nload MainMenuScreen\nadvance 1\nget plays\n");
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  EXPECT_EQ(r.Line(5)["value"], nullptr);
}

}  // namespace

namespace {

// The bot's run is the same for the same seed: the program steps at a fixed rate and draws
// every choice from the seeded source.
TEST(AutoplayEndToEnd, SameSeedGivesTheSameSummary) {
  auto play = [](const std::string& seed) {
    sparkbot::test::ProgramRunner runner("autoplay-" + seed);
    return runner.RunArgs("--autoplay --seconds 120 --seed " + seed);
  };
  auto a = play("1");
  auto b = play("1");
  ASSERT_EQ(a.exitCode, 0) << a.raw;
  ASSERT_EQ(a.lines.size(), 1u) << a.raw;
  for (const char* key : {"score", "timeSurvived", "jumps", "coins", "deaths"}) {
    EXPECT_TRUE(a.lines[0].contains(key)) << key;
  }
  EXPECT_EQ(a.raw, b.raw);
  EXPECT_GT(a.lines[0]["timeSurvived"].get<double>(), 1.5);
}

}  // namespace
