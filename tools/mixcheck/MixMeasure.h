// Measurements of rendered sound for balancing the mix: levels (peak, RMS, the loudest and the
// first 100 ms), the DC offset, the share of energy below 200 Hz, an averaged spectrum and a
// short-window envelope with its onsets. Every function takes interleaved float frames.
#pragma once

#include <cstddef>
#include <vector>

namespace mixcheck {

// A rendered stretch of sound: interleaved frames at a rate.
struct Sound {
  std::vector<float> samples;
  int channels = 2;
  int rate = 44100;
  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
};

// Decibels of a linear level; -120 for silence.
double Db(double linear);

struct Levels {
  double peak = 0.0;            // largest absolute sample, any channel
  double rms = 0.0;             // over the whole sound, every channel
  double loudest100ms = 0.0;    // RMS of the loudest 100 ms window (hop 10 ms)
  double first100ms = 0.0;      // RMS of the first 100 ms after the sound begins
  double dc = 0.0;              // mean sample, largest of the channels by size
  double below200Hz = 0.0;      // share of the energy below 200 Hz, 0 .. 1
  double centroidHz = 0.0;      // the spectrum's centre of mass
  double audibleSeconds = 0.0;  // from the first to the last moment above -60 dB of the peak
  double endSample = 0.0;       // largest absolute sample of the last 2 ms: a cut-off tail clicks
};

// Where the sound begins: the first frame above -60 dB of its peak (0 for silence).
std::size_t FirstAudibleFrame(const Sound& s);
// RMS over frames [from, from + frames) of every channel.
double RmsOf(const Sound& s, std::size_t from, std::size_t frames);
Levels Measure(const Sound& s);

// Power spectrum averaged over Hann-windowed frames of `size` (a power of two), of the channels'
// mean, at most 64 of them spread over a long sound; bin i is i × rate / size Hz. The sum of the
// bins is the mean power of the signal.
std::vector<double> Spectrum(const Sound& s, std::size_t size = 4096);

// RMS over `window` seconds every `hop` seconds (a sliding envelope), every channel; entry i
// covers [i × hop, i × hop + window). The hop is rounded to whole frames, and set to the one used.
std::vector<double> SlidingEnvelope(const Sound& s, double window, double& hop);

// Where a sound stands out of what plays around it: the times (s) at which the sliding
// envelope (of `window` seconds every `hop`) first reaches `riseDb` over the median of the
// `context` seconds before (leaving out the last `gap`), and at least `floor` (linear). One onset
// per rise: the envelope must fall back under the mark before the next one counts, unless it
// rises `riseDb` again within `gap` over a window that lies wholly past the last onset.
std::vector<double> Onsets(const std::vector<double>& envelope, double hop, double window, double riseDb,
                           double context, double gap, double floor);

// Adds `b` into `a` from frame `at` on (same channels and rate), growing `a` as needed.
void MixInto(Sound& a, const Sound& b, std::size_t at, float gain = 1.0f);

}  // namespace mixcheck
