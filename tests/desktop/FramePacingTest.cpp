// The desktop's pacing on a made-up clock: frames start one budget apart on absolute deadlines,
// so the chain keeps its spacing whatever each frame took; a late frame starts it again from now
// instead of rushing; no target drops the chain.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/desktop/FramePacing.h"
#include "platform/shell/FrameStep.h"

namespace {

using platform::FramePacer;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kBudget120 = 8'333'333;  // a second over 120, in nanoseconds

TEST(FramePacingTest, DeadlinesFollowTheTargetRate) {
  struct Step {
    const char* what;
    int fps;
    std::int64_t now;
    std::optional<std::int64_t> want;
  };
  const std::int64_t t0 = 1000 * kMs;
  const Step steps[] = {
      {"the first paced frame starts now", 120, t0, t0},
      {"a quick frame waits for the next deadline", 120, t0 + 2 * kMs, t0 + kBudget120},
      {"the chain keeps its spacing, not the frame's end plus a budget", 120, t0 + kBudget120 + 7 * kMs,
       t0 + 2 * kBudget120},
      {"a frame past its deadline starts again from now", 120, t0 + 40 * kMs, t0 + 40 * kMs},
      {"and the chain goes on from there", 120, t0 + 41 * kMs, t0 + 40 * kMs + kBudget120},
      {"a lower rate has a longer budget", 60, t0 + 42 * kMs, t0 + 40 * kMs + kBudget120 + 16'666'666},
      {"no target: no wait", 0, t0 + 50 * kMs, std::nullopt},
      {"pacing again starts from now, not from the old chain", 120, t0 + 51 * kMs, t0 + 51 * kMs},
      {"a negative target is no target", -1, t0 + 52 * kMs, std::nullopt},
  };
  FramePacer pacer;
  for (const Step& s : steps) EXPECT_EQ(pacer.Next(s.fps, s.now), s.want) << s.what;
}

// A still world (a menu, a panel) is paced at the display's refresh at most; a moving one at the
// game's target, whatever it is.
TEST(FramePacingTest, StillWorldsComeNoFasterThanTheDisplayRefreshes) {
  struct Case {
    const char* what;
    int target;
    bool worldChanged;
    int refresh;
    int want;
  };
  const Case cases[] = {
      {"a run keeps the game's rate", 120, true, 60, 120},
      {"and an unlimited one stays unlimited", 0, true, 60, 0},
      {"a menu at 120 on a 60 Hz display", 120, false, 60, 60},
      {"a menu under an unlimited rate", 0, false, 144, 144},
      {"a chosen rate below the display's holds", 30, false, 60, 30},
      {"a display with no rate counts as 60 Hz", -1, false, 0, 60},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PaceRate(c.target, c.worldChanged, c.refresh), c.want) << c.what;
}

TEST(FramePacingTest, WaitingReturnsOnceTheDeadlineHasPassed) {
  const std::int64_t deadline = platform::MonotonicNs() + 2 * kMs;
  FramePacer::WaitUntil(deadline);
  EXPECT_GE(platform::MonotonicNs(), deadline);
  // A deadline already past returns at once (no sleep into the past).
  FramePacer::WaitUntil(platform::MonotonicNs() - 50 * kMs);
}

}  // namespace
