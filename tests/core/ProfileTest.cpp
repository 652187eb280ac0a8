// Frame profiles: the phases a frame is split into, the run's summary (mean, median, 95th
// percentile, maximum) and the overlay's quarter-second figures, and the engine filling them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Profile.h"
#include "tests/core/EngineFixture.h"

namespace {

using platform::FrameProfile;
using platform::ProfilePhase;
using platform::ProfileRecorder;
using platform::ProfileWindow;

FrameProfile Frame(double scripts, double total) {
  FrameProfile f;
  f.frameScripts = scripts;
  f.total = total;
  return f;
}

TEST(FrameProfileTest, OtherIsWhatTheTotalHoldsBeyondTheNamedPhasesAndNeverBelowZero) {
  FrameProfile f;
  f.firstFrame = 0.001;
  f.fixedScripts = 0.001;
  f.frameScripts = 0.002;
  f.scheduled = 0.001;
  f.physics = 0.002;
  f.renderSubmit = 0.003;
  f.post = 0.004;
  f.swap = 0.001;
  f.input = 0.0005;  // input is not named: it is part of "other"
  f.total = 0.0160;
  EXPECT_DOUBLE_EQ(PhaseSeconds(f, ProfilePhase::Scripts), 0.005);
  EXPECT_NEAR(PhaseSeconds(f, ProfilePhase::Other), 0.001, 1e-12);
  f.total = 0.0149;  // a hair below the named phases, as two clocks reads can leave it
  EXPECT_EQ(PhaseSeconds(f, ProfilePhase::Other), 0.0);
}

struct PercentileCase {
  const char* name;
  std::vector<double> totalsMs;
  double mean, median, p95, max;  // ms
};

TEST(ProfileRecorderTest, SummarisesEachPhaseWithinOnePercent) {
  std::vector<double> ramp;
  for (int i = 1; i <= 100; ++i) ramp.push_back(i * 0.1);  // 0.1 .. 10 ms
  std::vector<double> spike(99, 4.0);
  spike.push_back(400.0);  // one long frame among steady ones: the mean moves, the median does not
  const PercentileCase cases[] = {
      {"one frame", {2.5}, 2.5, 2.5, 2.5, 2.5},
      {"a ramp", ramp, 5.05, 5.0, 9.5, 10.0},
      {"a spike", spike, 7.96, 4.0, 4.0, 400.0},
      {"zero-length frames", {0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 0.0},
  };
  for (const PercentileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileRecorder r;
    for (double ms : c.totalsMs) r.Add(Frame(ms * 1e-3 / 2, ms * 1e-3));
    EXPECT_EQ(r.Frames(), c.totalsMs.size());
    const platform::PhaseStats total = r.Stats(ProfilePhase::Total);
    EXPECT_NEAR(total.mean * 1e3, c.mean, 1e-9 + c.mean * 1e-9);
    EXPECT_NEAR(total.median * 1e3, c.median, c.median * 0.01);
    EXPECT_NEAR(total.p95 * 1e3, c.p95, c.p95 * 0.01);
    EXPECT_DOUBLE_EQ(total.max * 1e3, c.max);
    // Each phase has its own figures: scripts were half of every frame.
    EXPECT_NEAR(r.Stats(ProfilePhase::Scripts).median * 1e3, c.median / 2, c.median * 0.005);
  }
}

TEST(ProfileRecorderTest, AFigureThatIsNotANumberOrNegativeCountsAsZeroAndSpoilsNothing) {
  ProfileRecorder r;
  r.Add(Frame(0.001, std::numeric_limits<double>::quiet_NaN()));
  r.Add(Frame(0.001, -1.0));
  r.Add(Frame(0.001, std::numeric_limits<double>::infinity()));
  r.Add(Frame(0.001, 0.006));
  const platform::PhaseStats s = r.Stats(ProfilePhase::Total);
  EXPECT_DOUBLE_EQ(s.mean, 0.0015);
  EXPECT_DOUBLE_EQ(s.max, 0.006);
  EXPECT_EQ(s.median, 0.0);
}

TEST(ProfileRecorderTest, SummaryIsOneJsonObjectNamingEveryPhase) {
  ProfileRecorder empty;
  auto none = nlohmann::json::parse(empty.SummaryJson());
  EXPECT_EQ(none["profile"]["frames"], 0);
  EXPECT_TRUE(none["profile"]["phases"]["total"]["medianMs"].is_null()) << "no frames: no figures, not zeros";

  ProfileRecorder r;
  for (int i = 0; i < 10; ++i) r.Add(Frame(0.001, 0.004));
  const std::string text = r.SummaryJson();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  auto j = nlohmann::json::parse(text);
  EXPECT_EQ(j["profile"]["frames"], 10);
  EXPECT_NEAR(j["profile"]["budgetMs"].get<double>(), 8.333, 1e-9);
  for (const char* phase : {"scripts", "physics", "renderSubmit", "post", "swap", "other", "total"}) {
    SCOPED_TRACE(phase);
    const auto& p = j["profile"]["phases"][phase];
    for (const char* figure : {"meanMs", "medianMs", "p95Ms", "maxMs"})
      EXPECT_TRUE(p[figure].is_number()) << figure;
  }
  EXPECT_NEAR(j["profile"]["phases"]["total"]["meanMs"].get<double>(), 4.0, 1e-3);
  EXPECT_NEAR(j["profile"]["phases"]["other"]["meanMs"].get<double>(), 3.0, 1e-3);
}

TEST(ProfileWindowTest, ShowsTheMeansOfEachCompletePeriodOnly) {
  ProfileWindow w(0.095);
  // Nine frames of 10 ms are not a whole period yet.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(w.Add(Frame(0.001, 0.002), 0.01));
  EXPECT_EQ(w.Mean(ProfilePhase::Total), 0.0);
  EXPECT_TRUE(w.Add(Frame(0.001, 0.032), 0.01));
  EXPECT_NEAR(w.Mean(ProfilePhase::Total), (9 * 0.002 + 0.032) / 10, 1e-12);
  EXPECT_NEAR(w.Mean(ProfilePhase::Scripts), 0.001, 1e-12);
  EXPECT_DOUBLE_EQ(w.LongestTotal(), 0.032);
  EXPECT_NEAR(w.FramesPerSecond(), 100.0, 1e-6);
  // The next period starts afresh: the long frame is forgotten once it completes.
  for (int i = 0; i < 9; ++i) w.Add(Frame(0.001, 0.002), 0.01);
  EXPECT_DOUBLE_EQ(w.LongestTotal(), 0.032) << "the shown figures stay until the next period is complete";
  EXPECT_TRUE(w.Add(Frame(0.001, 0.002), 0.01));
  EXPECT_DOUBLE_EQ(w.LongestTotal(), 0.002);
}

// A script that takes a known time in each hook it is measured in.
class Sleeper : public platform::GameScript {
 public:
  static void Busy(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
    }
  }
  void OnFrame() override { Busy(0.002); }
  void OnPhysicsStep() override { Busy(0.001); }
};

TEST(EngineProfileTest, ProfiledFramesMeasureTheirHooksAndReachTheRecorder) {
  sparkbot::test::EngineFixture f;
  f.engine.CreateObject("busy")->AddComponent<Sleeper>();
  ProfileRecorder r;
  f.engine.profiling = true;
  f.engine.profileRecorder = &r;
  f.Frames(6, 50);  // one physics step a frame
  ASSERT_EQ(r.Frames(), 6u);
  const FrameProfile& last = f.engine.lastProfile;
  EXPECT_GE(last.frameScripts, 0.002);
  EXPECT_GE(last.fixedScripts, 0.001);
  EXPECT_GE(last.total, last.Scripts() + last.physics);
  EXPECT_GE(r.Stats(ProfilePhase::Scripts).median, 0.003);

  f.engine.profiling = false;
  f.Frames(3, 50);
  EXPECT_EQ(r.Frames(), 6u) << "frames that are not profiled are not recorded";
}

}  // namespace
