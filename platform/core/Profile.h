// Where a frame's time goes (FrameProfile, filled by the engine while Engine::profiling is set,
// completed by the render system and the shell that presents the frame), the phases a player is
// shown, and two records of them: ProfileRecorder keeps a whole run for a summary at its end,
// ProfileWindow the last fraction of a second for the frame-time overlay. Neither allocates once
// made, so a profiled frame costs the same memory as any other.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// Where one frame's time went, in seconds.
struct FrameProfile {
  double input = 0;         // device events, action and UI handlers
  double firstFrame = 0;    // OnFirstFrame hooks
  double fixedScripts = 0;  // OnPhysicsStep hooks
  double physics = 0;       // the systems' fixed steps (the physics world and its trigger calls)
  double frameScripts = 0;  // OnFrame hooks
  double scheduled = 0;     // scheduled calls and sequences
  double render = 0;        // the systems' OnRender (drawing, sound)
  double endOfFrame = 0;    // removals and scene loads
  // Filled by the render system inside `render`: handing the frame to the backend (the world, the
  // UI) and, apart from it, the post-processing pass. While profiling, the backend waits for the
  // GPU before and after the post pass, so `post` holds its whole cost and `renderSubmit` the
  // world's drawing.
  double renderSubmit = 0;
  double post = 0;
  // Filled by the shell that shows the frame: presenting it (the GPU's remaining work included).
  double swap = 0;
  // The whole frame: the engine's step, plus event polling and the swap in a window; the
  // pacing's wait for the next frame is not in it.
  double total = 0;
  double Scripts() const { return firstFrame + fixedScripts + frameScripts + scheduled; }
};

// The phases shown to a player; `Other` is what the total holds beyond the five before it
// (input, removals and scene loads, sound).
enum class ProfilePhase { Scripts, Physics, RenderSubmit, Post, Swap, Other, Total };
constexpr int kProfilePhaseCount = 7;
// "scripts", "physics", "renderSubmit", "post", "swap", "other", "total".
const char* ProfilePhaseName(ProfilePhase phase);
double PhaseSeconds(const FrameProfile& frame, ProfilePhase phase);

// A frame's budget at the game's 120 frames a second.
constexpr double kFrameBudgetSeconds = 1.0 / 120.0;

struct PhaseStats {
  double mean = 0, median = 0, p95 = 0, max = 0;  // seconds
};

// Every frame of a run, per phase, in a histogram of 1 % wide bins from 1 µs to 100 s, so that an
// hours-long run stays the same size; the median and the 95th percentile are within 1 % of the
// exact ones, the mean and the maximum exact.
class ProfileRecorder {
 public:
  void Add(const FrameProfile& frame);
  std::uint64_t Frames() const { return frames_; }
  PhaseStats Stats(ProfilePhase phase) const;
  // One line of JSON: {"profile":{"frames":N,"budgetMs":8.333,"phases":{"scripts":{"meanMs":..,
  // "medianMs":..,"p95Ms":..,"maxMs":..},...}}}; the figures are null when no frame was recorded.
  std::string SummaryJson() const;

  static constexpr int kBins = 1853;  // one below 1 µs, then ln(100 s / 1 µs) / ln(1.01) rounded up

 private:
  struct Phase {
    std::array<std::uint64_t, kBins> bins{};
    double sum = 0, min = 0, max = 0;
  };
  double Percentile(const Phase& p, double q) const;
  std::array<Phase, kProfilePhaseCount> phases_{};
  std::uint64_t frames_ = 0;
};

// The means of the last `period` seconds of real time, and the longest frame among them, for a
// display that changes a few times a second. Ready() turns true each time a period is complete.
class ProfileWindow {
 public:
  explicit ProfileWindow(double period = 0.25) : period_(period) {}
  // Adds a frame that took `realSeconds` from the start of the last one; true when a new set of
  // figures is ready.
  bool Add(const FrameProfile& frame, double realSeconds);
  // The figures of the last complete period (zero before the first).
  double Mean(ProfilePhase phase) const { return shown_[static_cast<int>(phase)]; }
  double LongestTotal() const { return shownMax_; }
  double FramesPerSecond() const { return shownFps_; }

 private:
  double period_;
  std::array<double, kProfilePhaseCount> sums_{};
  std::array<double, kProfilePhaseCount> shown_{};
  double max_ = 0, shownMax_ = 0, elapsed_ = 0, shownFps_ = 0;
  int frames_ = 0;
};

}  // namespace platform
