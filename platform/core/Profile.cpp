// The frame's phases and the records of them over a run and over the last moments.
#include "platform/core/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double kLowest = 1e-6;  // the first bin's lower edge, in seconds
const double kStep = std::log(1.01);

int BinOf(double seconds) {
  if (!(seconds >= kLowest)) return 0;  // below 1 µs, and anything that is not a number
  const double i = std::floor(std::log(seconds / kLowest) / kStep) + 1.0;
  return static_cast<int>(std::min(i, static_cast<double>(ProfileRecorder::kBins - 1)));
}

// The middle of a bin on the log scale.
double BinMiddle(int bin) {
  return kLowest * std::exp((bin - 0.5) * kStep);
}

}  // namespace

const char* ProfilePhaseName(ProfilePhase phase) {
  switch (phase) {
    case ProfilePhase::Scripts:
      return "scripts";
    case ProfilePhase::Physics:
      return "physics";
    case ProfilePhase::RenderSubmit:
      return "renderSubmit";
    case ProfilePhase::Post:
      return "post";
    case ProfilePhase::Swap:
      return "swap";
    case ProfilePhase::Other:
      return "other";
    case ProfilePhase::Total:
      return "total";
  }
  return "?";
}

double PhaseSeconds(const FrameProfile& f, ProfilePhase phase) {
  switch (phase) {
    case ProfilePhase::Scripts:
      return f.Scripts();
    case ProfilePhase::Physics:
      return f.physics;
    case ProfilePhase::RenderSubmit:
      return f.renderSubmit;
    case ProfilePhase::Post:
      return f.post;
    case ProfilePhase::Swap:
      return f.swap;
    case ProfilePhase::Other:
      // Clock reads a few nanoseconds apart may leave the named phases a hair above the total.
      return std::max(0.0, f.total - (f.Scripts() + f.physics + f.renderSubmit + f.post + f.swap));
    case ProfilePhase::Total:
      return f.total;
  }
  return 0.0;
}

// --- a whole run ---

void ProfileRecorder::Add(const FrameProfile& frame) {
  for (int i = 0; i < kProfilePhaseCount; ++i) {
    double s = PhaseSeconds(frame, static_cast<ProfilePhase>(i));
    if (!std::isfinite(s) || s < 0) s = 0;
    Phase& p = phases_[i];
    ++p.bins[BinOf(s)];
    p.sum += s;
    p.min = frames_ == 0 ? s : std::min(p.min, s);
    p.max = frames_ == 0 ? s : std::max(p.max, s);
  }
  ++frames_;
}

double ProfileRecorder::Percentile(const Phase& p, double q) const {
  // Nearest rank: the smallest value that at least q of the frames do not exceed.
  const auto rank = static_cast<std::uint64_t>(std::max(1.0, std::ceil(q * static_cast<double>(frames_))));
  std::uint64_t seen = 0;
  for (int b = 0; b < kBins; ++b) {
    seen += p.bins[b];
    if (seen >= rank) return b == 0 ? p.min : std::clamp(BinMiddle(b), p.min, p.max);
  }
  return p.max;
}

PhaseStats ProfileRecorder::Stats(ProfilePhase phase) const {
  if (frames_ == 0) return {};
  const Phase& p = phases_[static_cast<int>(phase)];
  return {p.sum / static_cast<double>(frames_), Percentile(p, 0.5), Percentile(p, 0.95), p.max};
}

std::string ProfileRecorder::SummaryJson() const {
  std::string out =
      "{\"profile\":{\"frames\":" + std::to_string(frames_) + ",\"budgetMs\":8.333,\"phases\":{";
  char buf[192];
  for (int i = 0; i < kProfilePhaseCount; ++i) {
    const auto phase = static_cast<ProfilePhase>(i);
    if (frames_ == 0) {
      std::snprintf(buf, sizeof buf,
                    "%s\"%s\":{\"meanMs\":null,\"medianMs\":null,\"p95Ms\":null,\"maxMs\":null}",
                    i == 0 ? "" : ",", ProfilePhaseName(phase));
    } else {
      const PhaseStats s = Stats(phase);
      std::snprintf(
          buf, sizeof buf, "%s\"%s\":{\"meanMs\":%.4f,\"medianMs\":%.4f,\"p95Ms\":%.4f,\"maxMs\":%.4f}",
          i == 0 ? "" : ",", ProfilePhaseName(phase), s.mean * 1e3, s.median * 1e3, s.p95 * 1e3, s.max * 1e3);
    }
    out += buf;
  }
  out += "}}}";
  return out;
}

// --- the last moments ---

bool ProfileWindow::Add(const FrameProfile& frame, double realSeconds) {
  for (int i = 0; i < kProfilePhaseCount; ++i) sums_[i] += PhaseSeconds(frame, static_cast<ProfilePhase>(i));
  max_ = std::max(max_, frame.total);
  ++frames_;
  if (std::isfinite(realSeconds) && realSeconds > 0) elapsed_ += realSeconds;
  if (elapsed_ < period_) return false;
  for (int i = 0; i < kProfilePhaseCount; ++i) {
    shown_[i] = sums_[i] / frames_;
    sums_[i] = 0;
  }
  shownMax_ = max_;
  shownFps_ = frames_ / elapsed_;
  max_ = 0;
  elapsed_ = 0;
  frames_ = 0;
  return true;
}

}  // namespace platform
