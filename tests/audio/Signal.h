// Measurements of rendered sound shared by the audio tests: pitch by zero crossings, loudness.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace sparkbot::test {

// Frequency of a tone from its rising zero crossings (interpolated), over one channel of
// interleaved samples. 0 when there are fewer than two crossings.
inline double ZeroCrossingFrequency(const std::vector<float>& samples, int rate, int channels = 1,
                                    int channel = 0) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  std::size_t frames = samples.size() / channels;
  for (std::size_t i = 1; i < frames; ++i) {
    float a = samples[(i - 1) * channels + channel], b = samples[i * channels + channel];
    if (a < 0.0f && b >= 0.0f) {
      double at = static_cast<double>(i - 1) + a / static_cast<double>(a - b);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

inline double Rms(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = 0) {
  if (to == 0 || to > samples.size()) to = samples.size();
  if (from >= to) return 0.0;
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace sparkbot::test
