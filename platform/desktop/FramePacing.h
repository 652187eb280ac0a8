// The desktop loop's pacing to the game's target frame rate. Frames start at absolute deadlines
// one budget (a second over the rate) apart, so a short sleep's error never adds up; a frame that
// ran past its deadline starts the chain again from now instead of rushing to catch up. The
// waiting is apart from the arithmetic, so the deadlines can be followed on a made-up clock.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The rate the loop keeps for a frame: the game's target (0 or below: as fast as it can), but a
// frame over a still world (a menu, a panel, a paused run) comes no faster than the display
// refreshes, whatever the target; a display that gives no rate counts as 60 Hz.
int PaceRate(int targetFps, bool worldChanged, int displayRefreshHz);

class FramePacer {
 public:
  // The start of the next frame, the clock being at `nowNs`, for `targetFps` frames a second;
  // nothing (and the chain is dropped) at 0 or below, where frames run as fast as they can.
  std::optional<std::int64_t> Next(int targetFps, std::int64_t nowNs);
  // Next on the monotonic clock, then waits until that deadline.
  void Pace(int targetFps);
  // Blocks until the monotonic clock reaches `deadlineNs`: the kernel wakes the thread 0.2 ms
  // early and the rest is waited out on the clock.
  static void WaitUntil(std::int64_t deadlineNs);

 private:
  std::int64_t deadline_ = 0;  // the last deadline handed out; 0 when there is no chain
};

}  // namespace platform
