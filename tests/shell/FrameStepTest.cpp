// One frame of a shell: the events, the engine's step, the read-back and the present in that
// order; a held frame does nothing and the time it stood still is not the next frame's step; a
// capture's fixed step; a profile only for a measured frame. The clock is a made-up counter.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/shell/FrameStep.h"
#include "platform/shell/ShellEvents.h"

namespace {

using namespace platform;

class FrameStepTest : public ::testing::Test {
 protected:
  FrameStepTest() {
    // A millisecond counter that moves on by one at every read (the work between two reads).
    step.clock = FrameClock([this] { return now++; }, 1000);
    step.hooks.beforeFrame = [this] { calls.push_back("before"); };
    step.hooks.readBack = [this] {
      calls.push_back("readBack " + std::to_string(step.FramesShown()) + " " +
                      std::to_string(engine.time.unscaledDeltaTime * 1000.0f).substr(0, 4));
    };
    step.hooks.present = [this] { calls.push_back("present"); };
  }

  std::uint64_t now = 0;
  std::vector<std::string> calls;
  Engine engine;
  ShellEvents events{engine};
  FrameStep step{engine, events};
};

TEST_F(FrameStepTest, AFrameStepsTheEngineThenReadsBackThenPresents) {
  step.hooks.afterEvents = [this] {
    calls.push_back("events");
    return true;
  };
  now = 20;  // 20 ms after the clock started (it read 0 then)
  EXPECT_EQ(step.Run(), FrameOutcome::Shown);
  EXPECT_EQ(calls, (std::vector<std::string>{"events", "before", "readBack 1 20.0", "present"}));
  EXPECT_EQ(step.FramesShown(), 1);
}

TEST_F(FrameStepTest, AHeldFrameDoesNothingAndItsTimeIsNotTheNextStep) {
  bool held = true;
  step.hooks.afterEvents = [&] { return !held; };
  now = 100;
  EXPECT_EQ(step.Run(), FrameOutcome::Held);
  now = 60'000;  // a minute minimised
  EXPECT_EQ(step.Run(), FrameOutcome::Held);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(step.FramesShown(), 0);

  held = false;
  now = 120'000;
  EXPECT_EQ(step.Run(), FrameOutcome::Shown);
  // The clock started again as the frame began: one reading later, a millisecond.
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "readBack 1 1.00", "present"}));
}

TEST_F(FrameStepTest, AFixedStepIgnoresTheRealTime) {
  step.clock.fixedStep = 1.0 / 120.0;
  for (std::uint64_t at : {500u, 501u, 4000u}) {
    now = at;
    step.Run();
  }
  EXPECT_EQ(calls[1], "readBack 1 8.33");
  EXPECT_EQ(calls[4], "readBack 2 8.33");
  EXPECT_EQ(calls[7], "readBack 3 8.33");
}

TEST_F(FrameStepTest, OnlyAMeasuredFrameIsProfiledWithTheShellsParts) {
  bool measure = false;
  std::vector<FrameProfile> profiles;
  std::vector<double> real;
  step.hooks.profiling = [&] { return measure; };
  step.hooks.profiled = [&](const FrameProfile& p, double seconds) {
    profiles.push_back(p);
    real.push_back(seconds);
  };
  now = 10;
  step.Run();
  EXPECT_FALSE(engine.profiling);
  EXPECT_TRUE(profiles.empty());

  measure = true;
  now = 30;
  step.Run();
  EXPECT_TRUE(engine.profiling);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_NEAR(real[0], 0.020, 1e-9) << "the real time the frame stepped";
  EXPECT_GE(profiles[0].total, profiles[0].swap);
  EXPECT_GE(profiles[0].total, profiles[0].render);
  EXPECT_GT(profiles[0].total, 0.0);
}

}  // namespace
