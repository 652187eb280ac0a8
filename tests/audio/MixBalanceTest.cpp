// The game's mix as a player hears it, rendered through the loopback device with the sliders
// at their defaults: each effect a run plays is clean (centred, not buried below 200 Hz, short,
// ending in silence), every background's music stands clearly over its ambience (over the whole
// range and above 200 Hz, where a phone's speaker plays), every cue
// stands out of every bed, and the bed with the three loudest effects on its loudest moment
// stays under full scale.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/OpenALAudioDevice.h"
#include "tools/mixcheck/MixReport.h"

namespace {

using mixcheck::Db;

// The rules, in dB unless said.
constexpr double kMusicOverAmbience = 6.0;
constexpr double kCueOverBed = 6.0;    // the cue's first 100 ms over the bed's RMS
constexpr double kMostBelow200 = 0.4;  // share of an effect's energy
constexpr double kMostDc = 0.01;       // of the effect's peak
constexpr double kLongest = 3.0;       // seconds

TEST(MixBalance, TheShippedMixKeepsItsRules) {
  if (!platform::OpenALAudioDevice::LoopbackAvailable())
    GTEST_SKIP() << "this OpenAL has no ALC_SOFT_loopback";
  mixcheck::Report report;
  std::string error;
  ASSERT_TRUE(mixcheck::MeasureShippedMix(mixcheck::SourceAssets(), report, error)) << error;
  ASSERT_GE(report.effects.size(), 10u);
  ASSERT_GE(report.beds.size(), 5u);

  for (const auto& e : report.effects) {
    SCOPED_TRACE(e.clip);
    const mixcheck::Levels& l = e.levels;
    EXPECT_LT(std::fabs(l.dc), kMostDc * l.peak) << "off centre by " << l.dc;
    EXPECT_LE(l.below200Hz, kMostBelow200) << "buried below 200 Hz";
    EXPECT_LE(l.audibleSeconds, kLongest);
    EXPECT_LT(l.endSample, 1e-3) << "cut off before it fell silent";
  }
  for (const auto& b : report.beds) {
    SCOPED_TRACE(b.background);
    EXPECT_GE(Db(b.musicRms) - Db(b.ambienceRms), kMusicOverAmbience)
        << b.music << " at " << Db(b.musicRms) << " dBFS, " << b.ambience << " at " << Db(b.ambienceRms);
    // And on a phone's speaker, which gives out little below 200 Hz.
    EXPECT_GE(Db(b.musicRmsAbove200) - Db(b.ambienceRmsAbove200), kMusicOverAmbience)
        << "above 200 Hz: " << b.music << " at " << Db(b.musicRmsAbove200) << " dBFS, " << b.ambience
        << " at " << Db(b.ambienceRmsAbove200);
    EXPECT_LT(b.stackedPeak, 1.0) << "the bed with " << b.loudest[0] << ", " << b.loudest[1] << " and "
                                  << b.loudest[2] << " peaks at " << Db(b.stackedPeak) << " dBFS";
  }
  for (const auto& m : report.margins) {
    EXPECT_GE(m.marginDb, kCueOverBed)
        << m.event << " (" << m.clip << ") over the " << m.background << " bed";
  }
}

}  // namespace
