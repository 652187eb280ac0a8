// --profile on a headless run: after everything else, one JSON line with every phase's mean,
// median, 95th percentile and maximum over the frames that ran.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/common/ProgramRunner.h"

namespace {

using nlohmann::json;

const char* const kPhases[] = {"scripts", "physics", "renderSubmit", "post", "swap", "other", "total"};

// The figures of one phase, checked for what a broken profile shows: missing, negative, out of
// order, or a frame longer than the whole run.
void ExpectPlausible(const json& phase, double runSeconds) {
  for (const char* figure : {"meanMs", "medianMs", "p95Ms", "maxMs"}) {
    ASSERT_TRUE(phase.contains(figure) && phase[figure].is_number()) << figure;
    EXPECT_GE(phase[figure].get<double>(), 0.0) << figure;
  }
  const double median = phase["medianMs"], p95 = phase["p95Ms"], max = phase["maxMs"], mean = phase["meanMs"];
  EXPECT_LE(median, p95 * 1.0001);
  EXPECT_LE(p95, max * 1.0001);
  EXPECT_LE(mean, max * 1.0001);
  EXPECT_LT(max, runSeconds * 1e3);
}

TEST(ProfileOptionTest, AHeadlessRunPrintsEveryPhaseOverItsFrames) {
  sparkbot::test::ProgramRunner runner("profile-option");
  // A returning player, so the help does not freeze the run: the robot plays, objects fall, and
  // physics steps.
  const auto r = runner.Run("set deaths int 3\nload Endless\nframes 2\nadvance 2\n", "--profile");
  ASSERT_EQ(r.exitCode, 0) << r.raw;
  ASSERT_GE(r.lines.size(), 5u) << r.raw;
  EXPECT_EQ(r.lines[3]["line"], 4) << "the script's own lines come first";
  const json& last = r.lines.back();
  ASSERT_TRUE(last.contains("profile")) << r.raw;
  const json& profile = last["profile"];
  EXPECT_EQ(profile["frames"], 2 + 240);
  for (const char* name : kPhases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(profile["phases"].contains(name));
    ExpectPlausible(profile["phases"][name], 60.0);
  }
  const json& phases = profile["phases"];
  EXPECT_GT(phases["scripts"]["meanMs"].get<double>(), 0.0) << "a run's scripts take some time";
  EXPECT_GT(phases["physics"]["maxMs"].get<double>(), 0.0) << "two seconds hold physics steps";
  EXPECT_EQ(phases["swap"]["maxMs"].get<double>(), 0.0) << "nothing is shown without a window";
  EXPECT_GE(phases["total"]["meanMs"].get<double>(),
            phases["scripts"]["meanMs"].get<double>() + phases["physics"]["meanMs"].get<double>());
}

TEST(ProfileOptionTest, WithoutTheOptionNothingIsAdded) {
  sparkbot::test::ProgramRunner runner("profile-none");
  const auto r = runner.Run("frames 3\n");
  ASSERT_EQ(r.exitCode, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 1u) << r.raw;
  EXPECT_FALSE(r.lines[0].contains("profile"));
}

}  // namespace
