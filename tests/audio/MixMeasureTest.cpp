// The measurements the mix is balanced by, on sounds whose figures are known: levels, DC, the
// share below 200 Hz, a cut-off tail, and onsets that stand out of a bed (and none where the
// bed only carries on).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/mixcheck/MixMeasure.h"

namespace {

using mixcheck::Sound;

constexpr int kRate = 44100;

// `seconds` of a stereo sine of `hz` at `amplitude`, over `dc`, after `silence` seconds of nothing.
Sound Sine(double hz, double amplitude, double seconds, double dc = 0.0, double silence = 0.0) {
  Sound s{{}, 2, kRate};
  const auto quiet = static_cast<std::size_t>(silence * kRate), n = static_cast<std::size_t>(seconds * kRate);
  s.samples.assign(2 * quiet, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<float>(dc + amplitude * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    s.samples.push_back(v);
    s.samples.push_back(v);
  }
  return s;
}

TEST(MixMeasure, LevelsOfAKnownTone) {
  const mixcheck::Levels l = mixcheck::Measure(Sine(1000.0, 0.5, 0.5, 0.0, 0.2));
  EXPECT_NEAR(l.peak, 0.5, 1e-3);
  EXPECT_NEAR(l.loudest100ms, 0.5 / std::sqrt(2.0), 1e-3);
  // The first 100 ms count from where the sound begins, not from the silence before it.
  EXPECT_NEAR(l.first100ms, 0.5 / std::sqrt(2.0), 2e-3);
  EXPECT_NEAR(l.rms, 0.5 / std::sqrt(2.0) * std::sqrt(0.5 / 0.7), 2e-3);
  EXPECT_NEAR(l.audibleSeconds, 0.5, 0.01);
  EXPECT_NEAR(l.centroidHz, 1000.0, 30.0);
  EXPECT_LT(l.below200Hz, 0.01);
  EXPECT_NEAR(l.dc, 0.0, 1e-3);
}

TEST(MixMeasure, FaultsAnEffectMustNotHave) {
  // Off centre.
  EXPECT_NEAR(mixcheck::Measure(Sine(1000.0, 0.3, 0.3, 0.1)).dc, 0.1, 1e-3);
  // Buried below 200 Hz.
  EXPECT_GT(mixcheck::Measure(Sine(100.0, 0.5, 0.5)).below200Hz, 0.95);
  // Cut off at full swing: the last samples are loud, and the speaker clicks.
  EXPECT_GT(mixcheck::Measure(Sine(1010.0, 0.5, 0.2)).endSample, 0.3);
  Sound faded = Sine(1000.0, 0.5, 0.2);
  for (std::size_t i = 0; i < faded.Frames(); ++i) {
    const float g = 1.0f - static_cast<float>(i) / static_cast<float>(faded.Frames());
    faded.samples[2 * i] *= g;
    faded.samples[2 * i + 1] *= g;
  }
  EXPECT_LT(mixcheck::Measure(faded).endSample, 0.01);
}

TEST(MixMeasure, OnsetsAreSoundsThatStandOutOfTheBed) {
  // A steady bed with a kick every quarter second, and effects: a loud one, one that starts on a
  // kick, one that comes while that one still sounds, and one barely over the bed.
  Sound bed = Sine(300.0, 0.05, 3.0);
  for (double t = 0.0; t < 3.0; t += 0.25)
    mixcheck::MixInto(bed, Sine(90.0, 0.06, 0.03), static_cast<std::size_t>(t * kRate));
  const double effects[] = {0.7, 1.25, 1.3, 2.2};
  const double levels[] = {0.3, 0.3, 0.9, 0.05 * 0.41};
  for (int i = 0; i < 4; ++i) {
    mixcheck::MixInto(bed, Sine(1500.0, levels[i], 0.15), static_cast<std::size_t>(effects[i] * kRate));
  }
  double hop = 0.001;
  const auto envelope = mixcheck::SlidingEnvelope(bed, 0.01, hop);
  const auto onsets = mixcheck::Onsets(envelope, hop, 0.01, 6.0, 0.5, 0.02, 1e-4);
  ASSERT_EQ(onsets.size(), 3u) << "onsets at " << ::testing::PrintToString(onsets);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(onsets[i], effects[i] - 0.005, 0.006) << i;
}

}  // namespace
