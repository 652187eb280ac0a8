// Audio clips: conversions and measurements.
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace platform {

AudioClip::AudioClip(std::string name_, int channels_, int sampleRate_, std::vector<float> samples_,
                     bool loopable_)
    : name(std::move(name_)),
      channels(channels_),
      sampleRate(sampleRate_),
      samples(std::move(samples_)),
      loopable(loopable_) {}

std::vector<std::int16_t> AudioClip::ToInt16() const {
  std::vector<std::int16_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Without the clamp a sample of 1.2 would scale to about 39320, beyond what 16 bits hold. Full
    // scale is symmetric: -1 becomes -32767, and 0.5 rounds to 16384.
    float s = std::clamp(samples[i], -1.0f, 1.0f);
    out[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  }
  return out;
}

float AudioClip::Peak() const {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// Samples of all channels are pooled, so {0.6, -0.8} gives sqrt(1.0 / 2), about 0.71. The sum is a
// double to limit rounding error over long clips.
float AudioClip::Rms() const {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

}  // namespace platform
