// A sound as the game holds it: interleaved PCM frames at a sample rate, mono or stereo.
// Clips are rendered by the synthesiser when first loaded and are never changed afterwards,
// so sources and the device may share one clip freely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples,
            bool loopable = false);

  std::string name;
  int channels = 1;            // 1 mono, 2 stereo (interleaved left, right)
  int sampleRate = 44100;      // frames per second
  std::vector<float> samples;  // in [-1, 1]
  bool loopable = false;       // rendered to join its end to its start without a click

  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  // Length in seconds.
  double Length() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
  // The samples as 16-bit PCM, the form every audio device takes.
  std::vector<std::int16_t> ToInt16() const;
  // Largest absolute sample, and root mean square over all samples.
  float Peak() const;
  float Rms() const;
};

}  // namespace platform
