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
      "set deaths int 1\n"    // 1: a player who has died before, so no first-run help
      "load Endless\n"        // 2
      "advance 0.2\n"         // 3
      "console runjumps 4\n"  // 4
      "console damage\n"      // 5
      "advance 3.2\n"         // 6
      "console damage\n"      // 7
      "advance 3.2\n"         // 8
      "mark\n"                // 9
      "console damage\n"      // 10
      "advance 0.5\n"         // 11
      "console run\n"         // 12
      "get deaths\n"          // 13
      "get totalJumps\n"      // 14
      "get playtime\n"        // 15
      "get plays\n"           // 16
      "log since 0\n");       // 17
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);
  EXPECT_EQ(r.Line(5)["result"], "health=2");
  EXPECT_EQ(r.Line(7)["result"], "health=1");
  EXPECT_EQ(r.Line(10)["result"], "health=0");
  std::string run = r.Line(12)["result"];
  EXPECT_NE(run.find("gameOver=1"), std::string::npos) << run;
  EXPECT_EQ(r.Line(13)["value"], 2) << "one more death";
  EXPECT_EQ(r.Line(14)["value"], 4);
  // The run's timer when it ended: 6.6 s of frames at time scale 1.
  EXPECT_NEAR(r.Line(15)["value"].get<double>(), 6.6, 0.01);
  EXPECT_EQ(r.Line(16)["value"], 1) << "counted 3 s into the run";

  // The manager logs its timer every frame, as a plain number that only grows.
  const auto& lines = r.Line(17)["lines"];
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
  EXPECT_EQ(numbers, r.Line(11)["frame"].get<int>()) << "one timer line per frame";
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
  // Seed 1's run, as the game plays now. Anything that changes what the bot meets (sizes,
  // speeds, the spawner, the bot's own rules) changes this line: check the new run plays as
  // intended, then put its line here.
  EXPECT_EQ(a.lines[0].dump(), R"({"coins":19,"deaths":1,"jumps":35,"score":192,"timeSurvived":110.002})");
}

}  // namespace
