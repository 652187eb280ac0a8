// A recorded run against its events: the recording's envelope and onsets, and for each kind of
// event (catch, hit, jump) how many have an onset soon after them. A control counts the onsets
// found at times between events, where only the music and the ambience play, so a match rate is
// read against how often the bed alone would have given one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/mixcheck/Plot.h"

namespace mixcheck {

struct KindCheck {
  std::string kind;
  int events = 0;
  int matched = 0;           // with an onset from 10 ms before (one window) to `within` after
  double medianDelay = 0.0;  // seconds from the event to its onset, matched ones (an onset is
                             // the start of the first window that rose, so it may come first)
  double leastRiseDb = 0.0;  // the smallest lift of the 50 ms after an event over the 50 ms before
};

struct RunCheck {
  double seconds = 0.0;
  double hop = 0.001;  // of the envelope, whose windows are 10 ms
  std::vector<double> envelope;
  std::vector<double> onsets;
  std::vector<Marker> markers;   // every event of the run
  std::vector<KindCheck> kinds;  // catch, hit, jump
  int controlTimes = 0, controlMatched = 0;
};

// Onsets: the 10 ms envelope rising `riseDb` over its median of the half second before, to above
// -50 dBFS.
bool CheckRecording(const std::filesystem::path& wav, const std::filesystem::path& events, double within,
                    double riseDb, RunCheck& out, std::string& error);

}  // namespace mixcheck
