// One frame of the game in a window, the same for every shell: the window system's events, the
// engine's step (input, scripts, physics, drawing), the back buffer read before it is shown, the
// present, and the frame's profile completed with the shell's own parts.
//
// How a shell uses it. The shell makes the window, the GL context and the backend, the engine's
// screen and application, and one ShellEvents and one FrameStep over the engine; it fills the
// hooks of both with its own window's doings, then calls FrameStep::Run once per frame:
//
//   - a desktop loop blocks:   while (!quit) { if (step.Run() == FrameOutcome::Shown) pace(); }
//   - a browser page returns:  a requestAnimationFrame callback calls step.Run() once and returns
//     to the page; the browser's own timing paces it, so it never sleeps or waits for an event.
//
// Run never blocks. A held frame (the `afterEvents` hook said no: a minimised window) updates,
// draws and shows nothing, and the next frame's clock starts again as it begins, so the time a
// window spent hidden (and any wait of the shell's meanwhile) is not one long step when it comes
// back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Profile.h"
#include "platform/shell/ShellEvents.h"

namespace platform {

// The monotonic clock, in nanoseconds.
std::int64_t MonotonicNs();

// The real time between frames: seconds since the last Next (or Restart), from a counter of
// `frequency` ticks a second; SDL's performance counter unless another is given. With a fixed
// step every frame is that long, however long it really took (a capture, so the picture is the
// same on a slow machine).
class FrameClock {
 public:
  using Counter = std::function<std::uint64_t()>;
  FrameClock();
  FrameClock(Counter counter, std::uint64_t frequency);

  std::optional<double> fixedStep;
  void Restart();
  double Next();

 private:
  Counter counter_;
  double frequency_;
  std::uint64_t last_;
};

struct FrameHooks {
  // After the events: the shell applies what they asked of its window; false holds the frame.
  std::function<bool()> afterEvents;
  // Before the engine's step (the autoplayer queues its input here).
  std::function<void()> beforeFrame;
  // Whether this frame is measured (the engine's profile, the shell's parts).
  std::function<bool()> profiling;
  // The back buffer is complete and not yet shown: screenshots read it here. Its time is not the
  // frame's.
  std::function<void()> readBack;
  // Shows the frame (swaps the window's buffers).
  std::function<void()> present;
  // A measured frame's profile, input (the events), swap and total filled in, with the real
  // time the frame stepped.
  std::function<void(const FrameProfile&, double realSeconds)> profiled;
};

enum class FrameOutcome { Shown, Held };

class FrameStep {
 public:
  FrameStep(Engine& engine, ShellEvents& events) : engine_(engine), events_(events) {}

  FrameHooks hooks;
  FrameClock clock;

  // Runs exactly one frame.
  FrameOutcome Run();
  // The frames shown so far, this one included once the engine has stepped it (so `readBack`
  // and `present` of the first frame see 1).
  int FramesShown() const { return shown_; }

 private:
  Engine& engine_;
  ShellEvents& events_;
  int shown_ = 0;
  bool held_ = false;
};

}  // namespace platform
