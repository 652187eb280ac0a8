// Levels, spectra and envelopes of rendered sound.
#include "tools/mixcheck/MixMeasure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mixcheck {

namespace {

// In-place radix-2 FFT over separate real and imaginary parts (the size is a power of two);
// the products are written out, as std::complex's checks for infinities cost ten times more.
void Fft(std::vector<double>& re, std::vector<double>& im) {
  const std::size_t n = re.size();
  // Bit-reversal reorder: j is i with its bits mirrored, counted up by carrying from the top bit
  // down. For n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from
  // being swapped back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  // Each pass joins neighbouring transforms of len / 2 into transforms of len, so the reordering
  // has to come first. The result is not scaled; Spectrum divides by the size itself.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    for (std::size_t k = 0; k < len / 2; ++k) {
      const double wr = std::cos(angle * static_cast<double>(k)),
                   wi = std::sin(angle * static_cast<double>(k));
      for (std::size_t i = k; i < n; i += len) {
        const std::size_t j = i + len / 2;
        const double vr = re[j] * wr - im[j] * wi, vi = re[j] * wi + im[j] * wr;
        re[j] = re[i] - vr;
        im[j] = im[i] - vi;
        re[i] += vr;
        im[i] += vi;
      }
    }
  }
}

double Mono(const Sound& s, std::size_t frame) {
  double sum = 0.0;
  for (int c = 0; c < s.channels; ++c) sum += s.samples[frame * s.channels + c];
  return sum / s.channels;
}

}  // namespace

// The cut-off meets the curve, as 1e-6 is exactly -120 dB, so zero gives a finite level instead of
// minus infinity.
double Db(double linear) {
  return linear > 1e-6 ? 20.0 * std::log10(linear) : -120.0;
}

// The mean is over the samples really read, all channels together, so a range cut short by the end
// of the sound is not diluted by the missing part.
double RmsOf(const Sound& s, std::size_t from, std::size_t frames) {
  const std::size_t end = std::min(s.Frames(), from + frames);
  if (from >= end) return 0.0;
  double sum = 0.0;
  for (std::size_t i = from * s.channels; i < end * s.channels; ++i)
    sum += double(s.samples[i]) * s.samples[i];
  return std::sqrt(sum / static_cast<double>((end - from) * s.channels));
}

// Audible means above a thousandth of the sound's own peak, 60 dB down: a peak of 0.5 puts the
// threshold at 0.0005. Silence gives 0, the same as a sound that starts at once.
std::size_t FirstAudibleFrame(const Sound& s) {
  float peak = 0.0f;
  for (float v : s.samples) peak = std::max(peak, std::fabs(v));
  const float threshold = peak * 0.001f;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    if (peak > 0.0f && std::fabs(s.samples[i]) > threshold) return i / s.channels;
  }
  return 0;
}

Levels Measure(const Sound& s) {
  Levels l;
  const std::size_t frames = s.Frames();
  if (frames == 0) return l;
  for (float v : s.samples) l.peak = std::max(l.peak, static_cast<double>(std::fabs(v)));
  l.rms = RmsOf(s, 0, frames);
  const std::size_t window = static_cast<std::size_t>(0.1 * s.rate),
                    hop = static_cast<std::size_t>(0.01 * s.rate);
  // Sums of squares up to each frame, so every window costs two lookups.
  std::vector<double> sums(frames + 1, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    double e = 0.0;
    for (int c = 0; c < s.channels; ++c)
      e += double(s.samples[i * s.channels + c]) * s.samples[i * s.channels + c];
    sums[i + 1] = sums[i] + e;
  }
  // The at == 0 test measures a sound shorter than 100 ms once, over the frames it has; later
  // windows must fit whole.
  for (std::size_t at = 0; at == 0 || at + window <= frames; at += hop) {
    const std::size_t end = std::min(frames, at + window);
    const double mean = (sums[end] - sums[at]) / static_cast<double>((end - at) * s.channels);
    l.loudest100ms = std::max(l.loudest100ms, std::sqrt(std::max(mean, 0.0)));
  }
  // Counted from the first audible frame, so leading silence does not lower the level of the
  // attack.
  const std::size_t first = FirstAudibleFrame(s);
  l.first100ms = RmsOf(s, first, window);
  // The channel with the largest offset is kept with its sign, as an average could cancel: 0.1 and
  // -0.2 report -0.2.
  for (int c = 0; c < s.channels; ++c) {
    double sum = 0.0;
    for (std::size_t i = 0; i < frames; ++i) sum += s.samples[i * s.channels + c];
    const double mean = sum / static_cast<double>(frames);
    if (std::fabs(mean) > std::fabs(l.dc)) l.dc = mean;
  }
  const float quiet = static_cast<float>(l.peak * 0.001);
  std::size_t last = first;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    if (std::fabs(s.samples[i]) > quiet) last = i / s.channels;
  }
  l.audibleSeconds = static_cast<double>(last - first + 1) / s.rate;
  // Capped at the sound's length, since frames - tail is unsigned and would wrap.
  const std::size_t tail = std::min(frames, static_cast<std::size_t>(0.002 * s.rate));
  for (std::size_t i = (frames - tail) * s.channels; i < s.samples.size(); ++i) {
    l.endSample = std::max(l.endSample, static_cast<double>(std::fabs(s.samples[i])));
  }
  const std::vector<double> power = Spectrum(s);
  double total = 0.0, low = 0.0, moment = 0.0;
  // Undoes Spectrum's size / 2 + 1 bins to get the block size back: 1025 bins mean 2048, and bin i
  // lies at i * rate / 2048.
  const std::size_t size = 2 * (power.size() - 1);
  for (std::size_t i = 0; i < power.size(); ++i) {
    const double hz = static_cast<double>(i) * s.rate / static_cast<double>(size);
    total += power[i];
    moment += power[i] * hz;
    if (hz < 200.0) low += power[i];
  }
  if (total > 0.0) {
    l.below200Hz = low / total;
    l.centroidHz = moment / total;
  }
  return l;
}

// Averages the power of Hann-windowed blocks of the mono mix. The size must be a power of two for
// Fft.
std::vector<double> Spectrum(const Sound& s, std::size_t size) {
  std::vector<double> power(size / 2 + 1, 0.0);
  const std::size_t frames = s.Frames();
  if (frames == 0) return power;
  std::vector<double> hann(size);
  double windowPower = 0.0;
  for (std::size_t i = 0; i < size; ++i) {
    hann[i] =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(size));
    windowPower += hann[i] * hann[i];
  }
  std::vector<double> re(size), im(size);
  int blocks = 0;
  // Half-overlapping blocks, or for a long sound 64 blocks spread over it; a sound shorter than
  // one block is padded with silence.
  const std::size_t step = std::max(size / 2, frames > size ? (frames - size) / 63 : 0);
  for (std::size_t at = 0; at == 0 || at + size <= frames; at += step) {
    for (std::size_t i = 0; i < size; ++i) {
      // Both parts are refilled for every block because Fft overwrites them.
      re[i] = at + i < frames ? Mono(s, at + i) * hann[i] : 0.0;
      im[i] = 0.0;
    }
    Fft(re, im);
    for (std::size_t i = 0; i <= size / 2; ++i) {
      // One-sided: every bin but DC and Nyquist holds the power of its mirror too.
      const double scale = (i == 0 || i == size / 2) ? 1.0 : 2.0;
      // Dividing by the window's power and the size makes the bins of a block add up to its
      // window-weighted mean square, whatever size is chosen.
      power[i] += scale * (re[i] * re[i] + im[i] * im[i]) / (windowPower * static_cast<double>(size));
    }
    ++blocks;
  }
  for (double& p : power) p /= blocks;
  return power;
}

// hop is also an output: it is rounded to whole frames and handed back, and Onsets needs that
// value to turn indexes into times. At 44100 Hz, 0.005 s becomes 221 frames, or about 0.00501 s. A
// sound shorter than the window gives an empty envelope.
std::vector<double> SlidingEnvelope(const Sound& s, double window, double& hop) {
  const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(window * s.rate));
  const std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(hop * s.rate)));
  hop = static_cast<double>(step) / s.rate;
  std::vector<double> out;
  for (std::size_t at = 0; at + n <= s.Frames(); at += step) out.push_back(RmsOf(s, at, n));
  return out;
}

// Reports the times where the envelope rises riseDb above the median of the recent past, which
// ends `gap` before the tested step. context must be longer than gap by at least one step, or
// there is nothing to take a median of.
std::vector<double> Onsets(const std::vector<double>& envelope, double hop, double window, double riseDb,
                           double context, double gap, double floor) {
  std::vector<double> out;
  const std::size_t back = static_cast<std::size_t>(std::lround(context / hop));
  const std::size_t skip = static_cast<std::size_t>(std::lround(gap / hop));
  const double ratio = std::pow(10.0, riseDb / 20.0);
  std::vector<double> scratch;
  bool above = false;
  // Starting at skip + 1 leaves at least one earlier value for the median.
  for (std::size_t i = skip + 1; i < envelope.size(); ++i) {
    const std::size_t from = i > back ? i - back : 0, to = i - skip;
    scratch.assign(envelope.begin() + static_cast<std::ptrdiff_t>(from),
                   envelope.begin() + static_cast<std::ptrdiff_t>(to));
    // Works on a copy because nth_element reorders it. A median lets a short peak in the context
    // pass without raising the mark.
    std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2),
                     scratch.end());
    // floor keeps small rises out of near silence from counting. With riseDb = 20 the ratio is 10,
    // so a median of 0.01 asks for 0.1.
    const double mark = std::max(floor, scratch[scratch.size() / 2] * ratio);
    const bool now = envelope[i] >= mark;
    // A sound that starts while another still stands out counts when it lifts the envelope as
    // much again within `gap`, measured from a window that lies wholly past the last onset.
    const double reference = static_cast<double>(i - skip) * hop;
    // With a gap of 0.05 s, a window of 0.02 s and the last onset at 1.00 s, the reference must be
    // at 1.02 s or later, so the next such onset comes at 1.07 s at the earliest.
    const bool again = above && envelope[i] >= envelope[i - skip] * ratio &&
                       (out.empty() || reference >= out.back() + window);
    if ((now && !above) || again) out.push_back(static_cast<double>(i) * hop);
    above = now;
  }
  return out;
}

// Adds b into a from frame `at`, lengthening a with silence where needed and leaving the sum
// unclipped. Samples are matched by plain index, so both sounds must have the same channel count.
void MixInto(Sound& a, const Sound& b, std::size_t at, float gain) {
  const std::size_t need = (at + b.Frames()) * a.channels;
  if (a.samples.size() < need) a.samples.resize(need, 0.0f);
  for (std::size_t i = 0; i < b.samples.size(); ++i) a.samples[at * a.channels + i] += gain * b.samples[i];
}

}  // namespace mixcheck
