// The measured balance of the game's shipped sound: every effect a run plays alone at its cue's
// volume, every music and ambience loop, each background's bed (its music with its ambience),
// the margin of every cue over every bed, and the headroom left when the three loudest effects
// land together on the bed's loudest moment. Everything is rendered through the loopback device
// with the groups at the game's default levels.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/mixcheck/MixMeasure.h"
#include "tools/mixcheck/MixRender.h"

namespace mixcheck {

struct ClipReport {
  std::string clip;
  float volume = 1.0f;  // the loudest cue that plays it
  Sound sound;
  Levels levels;
};

struct BedReport {
  std::string background;  // the background item, or "rainbow" for the power-up's song
  std::string music, ambience;
  double musicRms = 0.0, ambienceRms = 0.0;  // each alone, in the mix
  // The same above 200 Hz, about what a phone's speaker gives out.
  double musicRmsAbove200 = 0.0, ambienceRmsAbove200 = 0.0;
  Levels levels;  // of the two together
  // The three loudest effects landing together on the bed's loudest moment.
  std::vector<std::string> loudest;
  double stackedPeak = 0.0;
  double peakSum = 0.0;  // the bed's peak plus the three effects' peaks: the bound if all met
};

struct MarginReport {
  std::string event, clip, background;
  double marginDb = 0.0;       // the cue's first 100 ms RMS over the bed's RMS
  double overLoudestDb = 0.0;  // the same over the bed's loudest 100 ms
};

struct Report {
  std::vector<ClipReport> effects;  // one per clip, at its loudest cue
  std::vector<ClipReport> loops;    // music and ambience, on their groups
  std::vector<BedReport> beds;
  std::vector<MarginReport> margins;  // every cue over every bed
};

// Renders and measures; false with `error` when a clip is missing or the device cannot render.
bool MeasureShippedMix(const std::filesystem::path& assets, Report& out, std::string& error);

// The assets folder of this source tree.
std::filesystem::path SourceAssets();

}  // namespace mixcheck
