// The synthesiser that renders the game's clips from small text recipes (assets/audio/*.json):
// oscillators (sine, square, saw, triangle, noise), ADSR envelopes, pitch sweeps, filters,
// note patterns at a tempo for music loops, and the mixing of layers. Rendering is
// deterministic: the same recipe gives the same samples on every run.
//
// A recipe is one JSON object:
//   sampleRate, channels (1|2), gain, normalize (peak), length (s) or bars (with tempo, beatsPerBar)
//   loop (join the end to the start; tails wrap round), crossfade (s, for loops of steady sound)
//   voices  { name: voice }           reusable instruments for tracks and layers
//   layers  [ voice + start, duration ]  one sound each, in seconds
//   tracks  [ { voice, pattern, step, start, repeat, legato, transpose, gain, pan } ]
//           pattern tokens, one per step (in beats): "C4", "F#3", "Bb2", chords "C4+E4+G4",
//           "x" (the voice's own pitch), "." rest, "-" hold the previous note, "|" bar line,
//           and an optional "@0.5" velocity
//   echo    { delay (s), feedback, mix }
// A voice: wave, freq | note, to | toNote, sweep ("exp"|"linear"), sweepTime, bend (semitones),
//   duty, detune (cents, a second oscillator), harmonics [amplitudes], vibrato {rate, depth},
//   tremolo {rate, depth}, envelope {attack, decay, sustain, release},
//   filter {type lowpass|highpass|bandpass, cutoff, to, q, lfoRate, lfoDepth (octaves)}, gain, pan, seed.
// Every object may carry a "comment". Unknown keys are errors, so a typo never goes unheard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace platform {

class ResourceStore;

// Renders a recipe into a clip named `name`. A bad recipe gives null and `error` names the
// place and the fault ("layers[1].wave: unknown wave 'sqare' ...").
std::shared_ptr<AudioClip> SynthesizeClip(std::string_view recipe, const std::string& name,
                                          std::string& error);

// Reads and renders a recipe file; the clip takes the file's stem as its name.
std::shared_ptr<AudioClip> LoadClipRecipe(const std::filesystem::path& file, std::string& error);

// Keeps rendered clips in `dir` between launches (platform/audio/ClipCache.h); an empty path
// keeps none, the default.
void SetClipCacheFolder(const std::filesystem::path& dir);
// Reads the clips the last start's first frame used from that folder now (a start does it while
// its window opens), and, once the first frame is over, keeps the list of this start's.
void ReadAheadClips();
void ClipsFirstFrameDone();

// A clip asked for now and played once it is there, so that no frame waits for a synthesis (a
// scene's music takes tens of milliseconds): a clip the store holds already, or that the clip
// cache on disk keeps, is there at once; one that must be rendered renders on a worker thread
// (and goes to the clip cache from there) and is there at the first Arrived() after it is done.
// A clip that arrives is registered in the store under its name, so later loads find it. Main
// loop only; the destructor waits for a rendering still under way.
class ClipOnTheWay {
 public:
  ClipOnTheWay() = default;
  ClipOnTheWay(ResourceStore& resources, const std::string& name);
  ClipOnTheWay(ClipOnTheWay&&) = default;
  ClipOnTheWay& operator=(ClipOnTheWay&&) = default;
  ~ClipOnTheWay();

  // True once the clip is there, or it is known that there is none (Clip() is then null, and
  // the store has logged why).
  bool Arrived();
  // Waits for a rendering under way (a test that needs the clip in a given frame).
  void Wait();
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }

 private:
  ResourceStore* resources_ = nullptr;
  std::string name_;
  std::uint64_t key_ = 0;
  std::future<std::shared_ptr<AudioClip>> rendering_;
  std::shared_ptr<AudioClip> clip_;
  bool arrived_ = true;
};

// Makes resources.Load<AudioClip>("ButtonClick") render assets/audio/ButtonClick.json.
void RegisterAudioClipLoader(ResourceStore& resources);

}  // namespace platform
