/*
 * Pace asks Next for a deadline and hands it to WaitUntil, which sleeps and then spins; without a
 * deadline it returns at once.
 */
#include "platform/desktop/FramePacing.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "platform/shell/FrameStep.h"

namespace platform {

namespace {

constexpr std::int64_t kSpinNs = 200'000;  // how much of a frame's wait is spent on the clock

void SleepUntilNs(std::int64_t at) {
  timespec t{static_cast<time_t>(at / 1'000'000'000LL), static_cast<long>(at % 1'000'000'000LL)};
  // The wake time is absolute, so a sleep cut short by a signal resumes with the same t and does
  // not lengthen.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

}  // namespace

int PaceRate(int targetFps, bool worldChanged, int displayRefreshHz) {
  if (worldChanged) return targetFps;
  const int refresh = displayRefreshHz > 0 ? displayRefreshHz : 60;
  return targetFps > 0 ? std::min(targetFps, refresh) : refresh;
}

std::optional<std::int64_t> FramePacer::Next(int targetFps, std::int64_t nowNs) {
  if (targetFps <= 0) {
    deadline_ = 0;
    return std::nullopt;
  }
  const std::int64_t budget = 1'000'000'000LL / targetFps;
  // At 100 fps the budget is 10 ms: after a deadline of 50 ms, a clock at 55 gives 60, but one at
  // 63 gives 63.
  deadline_ = deadline_ + budget < nowNs ? nowNs : deadline_ + budget;
  return deadline_;
}

void FramePacer::Pace(int targetFps) {
  if (std::optional<std::int64_t> at = Next(targetFps, MonotonicNs())) WaitUntil(*at);
}

void FramePacer::WaitUntil(std::int64_t deadlineNs) {
  SleepUntilNs(deadlineNs - kSpinNs);
  while (MonotonicNs() < deadlineNs) {
  }
}

}  // namespace platform
