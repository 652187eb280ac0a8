// Measuring the shipped mix.
#include "tools/mixcheck/MixReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "objects/SoundEffects.h"
#include "platform/audio/Synthesizer.h"

namespace mixcheck {

namespace {

using platform::AudioGroup;

// Renders the effects, loops and beds of the shipped assets and turns the renders into levels,
// headroom and margins. The effects come first, because the beds later stack the loudest of them
// and the margins rescale their levels. The list of beds is read next, and then each bed measures
// its two loops, the pair together and the stacked effects. One clip cache lives for a single
// measuring run and hands the same loaded clip to the stages; a clip that fails to load ends the
// run. One mix serves all the renders, so their levels compare directly.
class Clips {
 public:
  explicit Clips(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::shared_ptr<const platform::AudioClip> Get(const std::string& name, std::string& error) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    auto clip = platform::LoadClipRecipe(folder_ / (name + ".json"), error);
    if (!clip) error = name + ": " + error;
    clips_[name] = clip;
    return clip;
  }

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::shared_ptr<const platform::AudioClip>> clips_;
};

// Finds the frame of the largest absolute sample over all channels. The strict comparison keeps
// the earliest of equal peaks, and an empty sound gives 0. Dividing the sample index by the
// channels gives the frame: in stereo, sample 7 belongs to frame 3.
std::size_t PeakFrame(const Sound& s) {
  std::size_t at = 0;
  float peak = -1.0f;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    if (std::fabs(s.samples[i]) > peak) {
      peak = std::fabs(s.samples[i]);
      at = i / s.channels;
    }
  }
  return at;
}

}  // namespace

std::filesystem::path SourceAssets() {
  return SPARKBOT_ASSET_DIR;
}

// The report is cleared on entry and filled as the work goes on, so after a false return it may
// hold only the earlier stages.
bool MeasureShippedMix(const std::filesystem::path& assets, Report& out, std::string& error) {
  out = {};
  Clips clips(assets / "audio");
  const platform::MixState mix = GameDefaultMix();

  // Each clip once, at the loudest cue that plays it.
  const auto cues = SoundEffects::EveryCue();
  std::vector<std::pair<std::string, float>> effects;
  for (const auto& c : cues) {
    auto it =
        std::find_if(effects.begin(), effects.end(), [&](const auto& e) { return e.first == c.cue.clip; });
    if (it == effects.end()) {
      effects.emplace_back(c.cue.clip, c.cue.volume);
    } else {
      // A clip played by cues at 0.4 and 0.7 gets one entry, at 0.7.
      it->second = std::max(it->second, c.cue.volume);
    }
  }
  for (const auto& [name, volume] : effects) {
    auto clip = clips.Get(name, error);
    if (!clip) return false;
    ClipReport r{name, volume, {}, {}};
    if (!Render({{clip, volume, AudioGroup::SFX}}, clip->Length() + 0.05, mix, r.sound))
      return error = "this OpenAL cannot render to memory", false;
    r.levels = Measure(r.sound);
    out.effects.push_back(std::move(r));
  }

  // The beds: each background's music on the music group, its ambience on the effects group,
  // as the arena's sources route them; the rainbow's song replaces the default music.
  std::vector<std::filesystem::path> items;
  for (const auto& e : std::filesystem::directory_iterator(assets / "Background")) {
    if (e.path().extension() == ".json") items.push_back(e.path());
  }
  // Directory order is unspecified. Sorting makes the report repeatable and also settles which bed
  // is first, whose ambience the rainbow bed borrows.
  std::sort(items.begin(), items.end());
  for (const auto& item : items) {
    std::ifstream in(item);
    // With exceptions off, broken JSON comes back as a discarded value and the item is skipped, as
    // is one without both clip keys.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("audioClip") || !j.contains("audioClip2")) continue;
    out.beds.push_back(
        {item.stem().string(), j["audioClip"].get<std::string>(), j["audioClip2"].get<std::string>()});
  }
  if (!out.beds.empty()) out.beds.push_back({"rainbow", "rgbsong", out.beds.front().ambience});

  auto loop = [&](const std::string& name, AudioGroup group) -> const ClipReport* {
    for (const auto& l : out.loops) {
      if (l.clip == name) return &l;
    }
    auto clip = clips.Get(name, error);
    if (!clip) return nullptr;
    ClipReport r{name, 1.0f, {}, {}};
    Render({{clip, 1.0f, group, true}}, clip->Length(), mix, r.sound);
    r.levels = Measure(r.sound);
    out.loops.push_back(std::move(r));
    // This pointer holds only until the next push_back, which may move the vector. The caller
    // therefore copies the music's levels into the bed before it asks for the ambience.
    return &out.loops.back();
  };
  for (BedReport& bed : out.beds) {
    const ClipReport* music = loop(bed.music, AudioGroup::Music);
    if (music == nullptr) return false;
    bed.musicRms = music->levels.rms;
    // The share is of energy, which goes with the square of the level, hence the root: with 0.75
    // of the energy below 200 Hz, half the RMS remains.
    bed.musicRmsAbove200 = music->levels.rms * std::sqrt(1.0 - music->levels.below200Hz);
    const ClipReport* ambience = loop(bed.ambience, AudioGroup::SFX);
    if (ambience == nullptr) return false;
    bed.ambienceRms = ambience->levels.rms;
    bed.ambienceRmsAbove200 = ambience->levels.rms * std::sqrt(1.0 - ambience->levels.below200Hz);
    auto m = clips.Get(bed.music, error), a = clips.Get(bed.ambience, error);
    // The longer loop sets the length, and the shorter one repeats under it.
    const double length = std::max(m->Length(), a->Length());
    std::vector<Play> plays{{m, 1.0f, AudioGroup::Music, true}, {a, 1.0f, AudioGroup::SFX, true}};
    Sound together;
    Render(plays, length, mix, together);
    bed.levels = Measure(together);

    // The three loudest effects, each placed so its own peak falls on the bed's.
    std::vector<const ClipReport*> byPeak;
    // Pointers into the effects stay good here because that vector no longer grows.
    for (const auto& e : out.effects) byPeak.push_back(&e);
    std::sort(byPeak.begin(), byPeak.end(), [](auto x, auto y) { return x->levels.peak > y->levels.peak; });
    const double bedPeakAt = static_cast<double>(PeakFrame(together)) / together.rate;
    bed.peakSum = bed.levels.peak;
    for (std::size_t i = 0; i < 3 && i < byPeak.size(); ++i) {
      const ClipReport& e = *byPeak[i];
      const double offset = static_cast<double>(PeakFrame(e.sound)) / e.sound.rate;
      // With the bed's peak at 3.2 s and the effect's own peak 0.15 s in, the effect starts at
      // 3.05 s. A start before zero is held at 0, and the effect's peak then lands after the
      // bed's.
      plays.push_back(
          {clips.Get(e.clip, error), e.volume, AudioGroup::SFX, false, std::max(0.0, bedPeakAt - offset)});
      bed.loudest.push_back(e.clip);
      bed.peakSum += e.levels.peak;
    }
    Sound stacked;
    Render(plays, length, mix, stacked);
    bed.stackedPeak = Measure(stacked).peak;
  }

  for (const auto& c : cues) {
    const auto e = std::find_if(out.effects.begin(), out.effects.end(),
                                [&](const ClipReport& r) { return r.clip == c.cue.clip; });
    // RMS scales with a linear volume, so the one render at the loudest volume serves the quieter
    // cues too: a cue at 0.35 of a clip rendered at 0.7 gets half the level, about 6 dB less. The
    // search finds an entry because the effects were built from these same cues.
    const double first = e->levels.first100ms * c.cue.volume / e->volume;
    for (const BedReport& bed : out.beds) {
      // A difference of decibels is a ratio of levels: a cue at -20 dB over a bed at -26 dB has a
      // margin of 6 dB.
      out.margins.push_back({c.event, c.cue.clip, bed.background, Db(first) - Db(bed.levels.rms),
                             Db(first) - Db(bed.levels.loudest100ms)});
    }
  }
  return true;
}

}  // namespace mixcheck
