// Matching a recording's onsets to its run's events.
#include "tools/mixcheck/RunCheck.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/audio/WaveFile.h"

namespace mixcheck {

namespace {

// Reads a recording and its event list, finds the onsets in the recording's envelope, and matches
// the events to them. The envelope and onsets must come first, since the matching searches the
// sorted onsets. The same search then runs at times away from the events, which gives a chance
// rate to set beside the matches.
constexpr double kWindow = 0.01;
constexpr double kEarly = kWindow;  // an onset is the start of the first window that rose

bool ReadEvents(const std::filesystem::path& file, std::vector<Marker>& out, std::string& error) {
  std::ifstream in(file);
  if (!in) return error = "cannot read the events \"" + file.string() + "\"", false;
  std::string line;
  std::getline(in, line);  // the heading
  int n = 1;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty()) continue;
    std::istringstream fields(line);
    Marker m;
    // Fields split at any whitespace and the kind is a single word; blank lines are skipped but
    // still counted for the error's line number.
    if (!(fields >> m.time >> m.kind)) {
      return error = file.string() + " line " + std::to_string(n) + ": not \"seconds<TAB>event\"", false;
    }
    out.push_back(m);
  }
  return true;
}

}  // namespace

bool CheckRecording(const std::filesystem::path& wav, const std::filesystem::path& events, double within,
                    double riseDb, RunCheck& out, std::string& error) {
  out = {};
  platform::WaveData data;
  if (!platform::ReadWaveFile(wav, data, error)) return false;
  if (!ReadEvents(events, out.markers, error)) return false;
  const Sound s{std::move(data.samples), data.channels, data.rate};
  out.seconds = s.Seconds();
  out.envelope = SlidingEnvelope(s, kWindow, out.hop);
  out.onsets = Onsets(out.envelope, out.hop, kWindow, riseDb, 0.5, 0.02, std::pow(10.0, -50.0 / 20.0));

  // Takes the earliest onset from one window before the time to `within` after it. An onset at
  // 1.995 s for an event at 2 s gives a delay of -0.005. Onsets are not used up, so close events
  // may share one.
  auto onsetNear = [&](double t, double& delay) {
    auto it = std::lower_bound(out.onsets.begin(), out.onsets.end(), t - kEarly);
    if (it == out.onsets.end() || *it > t + within) return false;
    delay = *it - t;
    return true;
  };
  const std::size_t fifty = static_cast<std::size_t>(0.05 * s.rate);
  // Events of other kinds keep their default matched mark, so the plot draws no cross on them.
  for (const char* kind : {"catch", "hit", "jump"}) {
    KindCheck k{kind};
    std::vector<double> delays;
    k.leastRiseDb = 1e9;
    for (Marker& m : out.markers) {
      if (m.kind != kind) continue;
      ++k.events;
      double delay = 0.0;
      m.matched = onsetNear(m.time, delay);
      if (m.matched) {
        ++k.matched;
        delays.push_back(delay);
      }
      const std::size_t at = static_cast<std::size_t>(m.time * s.rate);
      // Near the start the window before the event shrinks to the frames there are.
      const double before = RmsOf(s, at > fifty ? at - fifty : 0, std::min(at, fifty));
      k.leastRiseDb = std::min(k.leastRiseDb, Db(RmsOf(s, at, fifty)) - Db(before));
    }
    if (!delays.empty()) {
      std::sort(delays.begin(), delays.end());
      // For an even count this is the upper of the two middle delays.
      k.medianDelay = delays[delays.size() / 2];
    }
    if (k.events == 0) k.leastRiseDb = 0.0;
    out.kinds.push_back(k);
  }

  // Control: every 100 ms of the run that lies at least 250 ms from any event.
  std::vector<double> times;
  for (const Marker& m : out.markers) times.push_back(m.time);
  std::sort(times.begin(), times.end());
  for (double t = 0.5; t + within < out.seconds; t += 0.1) {
    // An event at 3.0 s rules out the control times from 2.8 to 3.2 s.
    auto it = std::lower_bound(times.begin(), times.end(), t - 0.25);
    if (it != times.end() && *it < t + 0.25) continue;
    ++out.controlTimes;
    double delay = 0.0;
    if (onsetNear(t, delay)) ++out.controlMatched;
  }
  return true;
}

}  // namespace mixcheck
