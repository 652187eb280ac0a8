/*
 * Runs one frame and measures it: events are pumped, a hook may hold the frame, then the engine
 * steps by the clock's interval and the picture is read back and presented. The time stamps taken
 * between these steps complete the engine's profile when measuring is on.
 */
#include "platform/shell/FrameStep.h"

#include <SDL.h>
#include <time.h>

#include <utility>

namespace platform {

std::int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

FrameClock::FrameClock() : FrameClock(&SDL_GetPerformanceCounter, SDL_GetPerformanceFrequency()) {}

// last_ is read through counter_, so counter_ must stay declared before it in the class.
FrameClock::FrameClock(Counter counter, std::uint64_t frequency)
    : counter_(std::move(counter)), frequency_(static_cast<double>(frequency)), last_(counter_()) {}

void FrameClock::Restart() {
  last_ = counter_();
}

double FrameClock::Next() {
  const std::uint64_t now = counter_();
  const double dt = static_cast<double>(now - last_) / frequency_;
  last_ = now;
  // last_ has moved on even under a fixed step, so clearing fixedStep later gives no long step.
  return fixedStep ? *fixedStep : dt;
}

FrameOutcome FrameStep::Run() {
  const std::int64_t frameStart = MonotonicNs();
  // After a held frame (and whatever wait the shell made then) the clock starts again here.
  if (held_) clock.Restart();
  events_.Pump();
  const std::int64_t pumped = MonotonicNs();
  held_ = hooks.afterEvents && !hooks.afterEvents();
  if (held_) return FrameOutcome::Held;
  const double dt = clock.Next();
  if (hooks.beforeFrame) hooks.beforeFrame();
  engine_.profiling = hooks.profiling && hooks.profiling();
  engine_.Frame(dt);
  ++shown_;
  const std::int64_t readStart = MonotonicNs();
  if (hooks.readBack) hooks.readBack();
  const std::int64_t swapStart = MonotonicNs();
  if (hooks.present) hooks.present();
  if (engine_.profiling) {
    const std::int64_t end = MonotonicNs();
    FrameProfile p = engine_.lastProfile;
    p.input += (pumped - frameStart) * 1e-9;
    p.swap = (end - swapStart) * 1e-9;
    // Read-back time is taken out: a 20 ms frame with 5 ms in readBack reports 15 ms.
    p.total = (end - frameStart - (swapStart - readStart)) * 1e-9;
    if (hooks.profiled) hooks.profiled(p, dt);
  }
  return FrameOutcome::Shown;
}

}  // namespace platform
