// The sound mix: decibels to gain, the exposed parameters and what the groups hand their sources.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace {

using platform::AudioGroup;
using platform::AudioMixer;
using platform::DecibelsToGain;

// Exercises the mixer by itself, with no engine or device. A table first checks the decibel
// conversion, then the tests set parameters by name and read them back both as raw values and as
// the gain, pitch and reverb derived from them. A parameter keeps the number it was given, while
// the derived values are held within their range. Refused calls must leave both the value and the
// version as they were.
struct DbCase {
  float db;
  float gain;
};

class DecibelMapping : public ::testing::TestWithParam<DbCase> {};

TEST_P(DecibelMapping, GivesTheLinearGain) {
  // The tolerance follows the gain, one part in ten thousand: 0.5 may be off by 0.00005. The added
  // 1e-9 is what the cases expecting 0 have to live on.
  EXPECT_NEAR(DecibelsToGain(GetParam().db), GetParam().gain, GetParam().gain * 1e-4f + 1e-9f);
}

// Between the ends the gain is 10^(dB/20), so -40 gives 0.01. The ends leave the formula: -80
// would give 0.0001 but must be exactly 0, and 60 would give 1000 but stops at 10.
INSTANTIATE_TEST_SUITE_P(Mixer, DecibelMapping,
                         ::testing::Values(DbCase{-80.0f, 0.0f},        // the slider's silence
                                           DbCase{-200.0f, 0.0f},       // below silence is silence
                                           DbCase{-79.9f, 1.0116e-4f},  // just above it is not
                                           DbCase{-40.0f, 0.01f}, DbCase{-6.0206f, 0.5f}, DbCase{0.0f, 1.0f},
                                           DbCase{1.0f, 1.1220f},  // the effects' default level
                                           DbCase{20.0f, 10.0f}, DbCase{60.0f, 10.0f},  // held at +20 dB
                                           DbCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}));

TEST(Mixer, ExposedParametersReadBackWhatWasSet) {
  AudioMixer mixer;
  const struct {
    const char* name;
    float value;
  } cases[] = {{"musicvolume", -80.0f}, {"sfxvolume", -39.0f}, {"pitch", 0.65f}, {"reverb", -1050.0f}};
  for (const auto& c : cases) {
    EXPECT_TRUE(mixer.SetFloat(c.name, c.value)) << c.name;
    // A start value found in none of the cases, so a GetFloat that wrote nothing could not pass.
    float read = 123.0f;
    EXPECT_TRUE(mixer.GetFloat(c.name, read)) << c.name;
    EXPECT_EQ(read, c.value) << c.name;
  }
  EXPECT_EQ(mixer.GroupGain(AudioGroup::Music), 0.0f);
  // -39 dB is 10^(-1.95), about 0.01122.
  EXPECT_NEAR(mixer.GroupGain(AudioGroup::SFX), 0.01122f, 1e-5f);
  EXPECT_FLOAT_EQ(mixer.Pitch(), 0.65f);
  EXPECT_EQ(mixer.ReverbMillibels(), -1050.0f);
}

TEST(Mixer, UnknownNamesAndNonNumbersAreRefusedAndLogged) {
  platform::Log log;
  auto sink = std::make_shared<platform::MemoryLogSink>();
  log.AddSink(sink);
  AudioMixer mixer(&log);
  ASSERT_TRUE(mixer.SetFloat("musicvolume", -10.0f));
  // Taken after the accepted change, so the comparison below covers the refused calls alone.
  const auto version = mixer.Version();

  float value = 7.0f;
  EXPECT_FALSE(mixer.SetFloat("MusicVolume", -80.0f));  // names are exact
  EXPECT_FALSE(mixer.GetFloat("volume", value));
  // A failed read leaves the caller's variable untouched.
  EXPECT_EQ(value, 7.0f);
  EXPECT_FALSE(mixer.SetFloat("musicvolume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(mixer.SetFloat("pitch", std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(mixer.GetFloat("musicvolume", value));
  EXPECT_EQ(value, -10.0f);
  EXPECT_EQ(mixer.Version(), version);
  EXPECT_TRUE(sink->Contains("no parameter \"MusicVolume\""));
  EXPECT_TRUE(sink->Contains("\"musicvolume\" that is not a number"));
}

TEST(Mixer, GroupsSitUnderTheMaster) {
  AudioMixer mixer;
  mixer.SetGroupVolumeDb(AudioGroup::Master, -6.0206f);
  ASSERT_TRUE(mixer.SetFloat("sfxvolume", -80.0f));
  EXPECT_NEAR(mixer.GroupGain(AudioGroup::Master), 0.5f, 1e-4f);
  // Music was not set, so its gain is the master's 0.5 times its own 1. A silent group stays at 0
  // under any master.
  EXPECT_NEAR(mixer.GroupGain(AudioGroup::Music), 0.5f, 1e-4f);
  EXPECT_EQ(mixer.GroupGain(AudioGroup::SFX), 0.0f);
  EXPECT_EQ(mixer.FindGroup("SFX"), AudioGroup::SFX);
  EXPECT_EQ(mixer.FindGroup("Effects"), std::nullopt);
}

TEST(Mixer, PitchIsKeptWithinWhatADeviceCanPlay) {
  AudioMixer mixer;
  // A finite number out of range is accepted and held at the limit when read through Pitch(),
  // unlike the infinity above, which SetFloat refuses.
  ASSERT_TRUE(mixer.SetFloat("pitch", -1.0f));
  EXPECT_EQ(mixer.Pitch(), 0.0f);
  ASSERT_TRUE(mixer.SetFloat("pitch", 100.0f));
  EXPECT_EQ(mixer.Pitch(), AudioMixer::kMaxPitch);
  ASSERT_TRUE(mixer.SetFloat("reverb", 500.0f));
  // Reverb is held at 0 from above.
  EXPECT_EQ(mixer.ReverbMillibels(), 0.0f);
}

}  // namespace
