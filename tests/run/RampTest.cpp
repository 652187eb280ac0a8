// The time-scale ramps: step counts, chains adding up, what subscribers see, slow motion.
#include <gtest/gtest.h>

#include <algorithm>

#include "RunFixture.h"

namespace sparkbot::test {
namespace {

class RampTest : public RunFixture {
 protected:
  void SetUp() override {
    m = LoadEndless();
    m->SpeedChanging.Subscribe([this] { seen.push_back(engine.time.timeScale); });
  }
  // Long enough for every chain to end.
  void RunChains(double seconds = 30.0) { engine.Advance(seconds); }

  GameManager* m = nullptr;
  std::vector<float> seen;  // the time scale each SpeedChanging subscriber saw
};

TEST_F(RampTest, DownFromOneTakes351StepsAndStopsAtExactly065) {
  m->SlowDown();
  RunChains();
  ASSERT_EQ(seen.size(), 351u);
  EXPECT_EQ(seen.front(), 1.0f) << "subscribers see the scale before the step";
  for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_EQ(seen[i], seen[i - 1] - 0.001f) << "step " << i;
  EXPECT_EQ(engine.time.timeScale, 0.65f);
  // The physics step keeps the length of the last step's scale, just under 0.65.
  EXPECT_EQ(engine.time.fixedDeltaTime, (seen.back() - 0.001f) * 0.02f);
  EXPECT_LT(seen.back() - 0.001f, 0.65f);
}

TEST_F(RampTest, UpFrom065Takes351StepsAndStopsAtExactlyOne) {
  engine.time.timeScale = 0.65f;
  m->BackToNormalSpeed();
  RunChains();
  ASSERT_EQ(seen.size(), 351u);
  EXPECT_EQ(seen.front(), 0.65f);
  EXPECT_EQ(engine.time.timeScale, 1.0f);
}

TEST_F(RampTest, ChainMakesAtMostOneStepPerFrame) {
  m->SlowDown();
  const std::size_t first = seen.size();
  engine.Advance(0.5);
  // 60 frames of at most 1/120 scaled seconds each; steps wait 0.01 scaled seconds.
  EXPECT_LE(seen.size() - first, 60u);
  EXPECT_GE(seen.size() - first, 20u);
}

TEST_F(RampTest, TwoDownwardChainsAddUpAndStillStopAt065) {
  const double begin = engine.time.time;
  m->SlowDown();
  double single = -1;
  for (int i = 0; i < 4000 && single < 0; ++i) {
    Frame();
    if (engine.time.timeScale == 0.65f) single = engine.time.time - begin;
  }
  ASSERT_GT(single, 0.0);

  // The first chain has ended; start again from 1 with two at once.
  engine.time.timeScale = 1.0f;
  seen.clear();
  const double start = engine.time.time;
  double reached = -1;
  m->SlowDown();
  m->SlowDown();
  for (int i = 0; i < 4000 && reached < 0; ++i) {
    Frame();
    if (engine.time.timeScale == 0.65f) reached = engine.time.time - start;
  }
  ASSERT_GT(reached, 0.0);
  EXPECT_LT(reached, 0.6 * single) << "two chains take the scale down about twice as fast";
  RunChains();
  EXPECT_EQ(engine.time.timeScale, 0.65f);
  EXPECT_GE(seen.size(), 351u);
  EXPECT_LE(seen.size(), 353u);
}

TEST_F(RampTest, BackToNormalSpeedAfterTheEndOnlyRaisesSpeedChanging) {
  EndRun(*m);
  Frame();
  const float scale = engine.time.timeScale;
  const float step = engine.time.fixedDeltaTime;
  const std::size_t pending = engine.PendingScheduledCalls();
  seen.clear();
  m->BackToNormalSpeed();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(engine.time.timeScale, scale);
  EXPECT_EQ(engine.time.fixedDeltaTime, step);
  EXPECT_EQ(engine.PendingScheduledCalls(), pending) << "the chain ends there";
}

TEST_F(RampTest, EndOfRunSlowsDownAndASlowMotionClimbAfterItStops) {
  m->HitSlowMO();
  engine.Advance(1.0);
  EndRun(*m);
  RunChains();
  EXPECT_EQ(engine.time.timeScale, 0.65f) << "the pending climb ended at the game over";
}

TEST_F(RampTest, SlowMotionFallsAfterATenthAndClimbsAfterFiveSeconds) {
  m->HitSlowMO();
  EXPECT_EQ(Queued(), (std::vector<std::string>{GPGSIds::achievement_time_dilated}));
  EXPECT_EQ(engine.time.fixedDeltaTime, 0.02f);

  auto scaledSince = [start = engine.time.time, this] { return engine.time.time - start; };
  while (scaledSince() < 0.09) Frame();
  EXPECT_EQ(engine.time.timeScale, 1.0f);
  while (scaledSince() < 0.2) Frame();
  EXPECT_LT(engine.time.timeScale, 1.0f);

  float lowest = 1.0f;
  while (scaledSince() < 4.99) {
    Frame();
    lowest = std::min(lowest, engine.time.timeScale);
  }
  EXPECT_LT(lowest, 0.7f);
  RunChains();
  EXPECT_EQ(engine.time.timeScale, 1.0f);
}

// At a low frame rate each descent step waits a whole frame, so the 351 steps outlast the five
// seconds; the climb then takes over instead of pulling against the descent for ever.
TEST_F(RampTest, SlowMotionEndsAtOneAtThirtyFramesASecond) {
  m->HitSlowMO();
  engine.Advance(4.0, 30);
  EXPECT_LT(engine.time.timeScale, 0.95f);
  engine.Advance(25.0, 30);
  EXPECT_EQ(engine.time.timeScale, 1.0f);
}

// A second catch during the climb slows the run again; its own climb brings it back.
TEST_F(RampTest, CatchDuringTheClimbSlowsAgainAndStillEndsAtOne) {
  m->HitSlowMO();
  while (engine.time.timeScale > 0.65f && engine.time.unscaledTime < 30.0) Frame();
  while (engine.time.timeScale <= 0.7f && engine.time.unscaledTime < 30.0) Frame();
  const float climbing = engine.time.timeScale;
  ASSERT_GT(climbing, 0.7f);
  ASSERT_LT(climbing, 1.0f);
  m->HitSlowMO();
  engine.Advance(4.0);
  EXPECT_LT(engine.time.timeScale, climbing);
  RunChains();
  EXPECT_EQ(engine.time.timeScale, 1.0f);
}

}  // namespace
}  // namespace sparkbot::test
