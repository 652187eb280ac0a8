// The OpenAL Soft backend rendered to memory (ALC_SOFT_loopback): what a listener would hear
// through the whole chain of source, mix and device.
#include <gtest/gtest.h>

#include <vector>

#include "Signal.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/OpenALAudioDevice.h"
#include "platform/audio/Synthesizer.h"
#include "tests/core/EngineFixture.h"

namespace {

using platform::AudioGroup;
using platform::AudioSource;
using platform::OpenALAudioDevice;
using sparkbot::test::Rms;
using sparkbot::test::ZeroCrossingFrequency;

// Plays a tone through a source, the mixer and the OpenAL device, then measures the samples the
// device renders into memory. The fixture opens the device, installs audio and prepares a looping
// 1000 Hz source in the effects group; each test changes something and calls Listen, which runs a
// frame before rendering. Loudness tells whether the sound gets through and zero crossings tell
// its pitch. The last test opens a device that does not exist and needs neither the fixture nor
// loopback.
constexpr int kRate = 44100;

class OpenALLoopback : public ::testing::Test, public sparkbot::test::EngineFixture {
 protected:
  // Done here and not in a constructor, because GTEST_SKIP and the fatal checks have to return
  // from SetUp to keep the test body from running.
  void SetUp() override {
    if (!OpenALAudioDevice::LoopbackAvailable()) GTEST_SKIP() << "this OpenAL has no ALC_SOFT_loopback";
    // The short reopen interval lets the lost-device test wait only a tenth of a second, and the
    // engine's log is where that test finds the message.
    device = std::make_shared<OpenALAudioDevice>(platform::OpenALOptions{
        .loopback = true, .loopbackRate = kRate, .reopenInterval = 0.05, .log = &engine.log});
    ASSERT_TRUE(device->IsOpen());
    platform::InstallAudio(engine, device);
    std::string error;
    // 1 s of 1000 Hz fits a whole number of cycles, so the loop joins cleanly.
    auto tone =
        platform::SynthesizeClip(R"({"length":1,"loop":true,"layers":[{"freq":1000,"envelope":{"attack":0},
        "gain":0.5}]})",
                                 "tone", error);
    ASSERT_TRUE(tone) << error;
    source = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
    source->SetClip(tone);
    source->loop = true;
    source->outputAudioMixerGroup = AudioGroup::SFX;
  }

  // Pushes the frame's changes, lets the mixer settle on them, then listens for `seconds`.
  std::vector<float> Listen(double seconds) {
    Frame();
    // A tenth of a second, 4410 frames of two interleaved samples, is rendered and thrown away so
    // that the change itself is not measured.
    std::vector<float> settle(2 * 4410);
    device->Render(settle.data(), 4410);
    std::vector<float> out(2 * static_cast<std::size_t>(seconds * kRate));
    // Render counts frames, not samples: 0.2 s is 8820 frames in a buffer of 17640 floats.
    device->Render(out.data(), static_cast<int>(out.size() / 2));
    return out;
  }

  std::shared_ptr<OpenALAudioDevice> device;
  AudioSource* source = nullptr;
};

TEST_F(OpenALLoopback, EffectsAtMinus80AreSilent) {
  source->Play();
  EXPECT_GT(Rms(Listen(0.2)), 0.05);  // the chain sounds at all
  engine.Service<platform::AudioMixer>()->SetFloat("sfxvolume", -80.0f);
  EXPECT_LT(Rms(Listen(0.2)), 1e-6);
  engine.Service<platform::AudioMixer>()->SetFloat("sfxvolume", -79.0f);
  // At -79 dB the gain is about 0.00011. On a tone whose RMS was above 0.05 that leaves around
  // 5e-6, still over the limit, so silence begins at -80 and not before.
  EXPECT_GT(Rms(Listen(0.2)), 1e-6);
}

TEST_F(OpenALLoopback, MixPitchLowersTheToneInProportion) {
  source->Play();
  EXPECT_NEAR(ZeroCrossingFrequency(Listen(0.5), kRate, 2), 1000.0, 5.0);
  engine.Service<platform::AudioMixer>()->SetFloat("pitch", 0.65f);
  // 0.65 x 1000 Hz. Both checks allow half a percent and read the left channel of the stereo
  // output.
  EXPECT_NEAR(ZeroCrossingFrequency(Listen(0.5), kRate, 2), 650.0, 3.25);
}

TEST_F(OpenALLoopback, PausedSourcesFallSilentAndResume) {
  source->Play();
  // Rendered only to have the voice sounding before it is paused.
  Listen(0.1);
  source->Pause();
  EXPECT_LT(Rms(Listen(0.2)), 1e-6);
  source->UnPause();
  EXPECT_GT(Rms(Listen(0.2)), 0.05);
}

TEST_F(OpenALLoopback, AJumpInTimeIsHeardFromThere) {
  // Half a second at 500 Hz, then half a second at 1500 Hz: the pitch tells where playback is.
  std::string error;
  auto steps = platform::SynthesizeClip(R"({"length":1,"layers":[
      {"freq":500,"duration":0.5,"envelope":{"attack":0,"release":0.002}},
      {"freq":1500,"start":0.5,"duration":0.5,"envelope":{"attack":0,"release":0.002}}]})",
                                        "steps", error);
  ASSERT_TRUE(steps) << error;
  source->SetClip(steps);
  source->loop = false;
  source->Play();
  Frame();
  // 0.6 s lies 0.1 s into the second tone, and the 0.1 s rendered below ends at 0.7 s, so all of
  // it should be at 1500 Hz.
  source->SetTime(0.6);
  Frame();
  // Rendered directly instead of through Listen, whose discarded tenth of a second would hide a
  // jump that came late.
  std::vector<float> out(2 * 4410);
  device->Render(out.data(), 4410);
  EXPECT_NEAR(ZeroCrossingFrequency(out, kRate, 2), 1500.0, 15.0);
}

TEST_F(OpenALLoopback, ALostDeviceGoesSilentThenComesBackWithTheSound) {
  source->Play();
  Listen(0.1);
  device->SimulateDisconnect();
  // Filled with ones, so the zero RMS below proves that Render wrote silence even though it
  // returned false.
  std::vector<float> out(2 * 2205, 1.0f);
  EXPECT_FALSE(device->Render(out.data(), 2205));
  EXPECT_EQ(Rms(out), 0.0);
  EXPECT_TRUE(source->IsPlaying());  // the game's state never notices
  Seconds(0.1);                      // past the reopen interval
  ASSERT_TRUE(device->IsOpen());
  EXPECT_EQ(device->Epoch(), 1u);
  // No test code calls Play again: the system has to start the voice anew on the reopened device.
  EXPECT_GT(Rms(Listen(0.2)), 0.05);
  EXPECT_TRUE(memoryLog->Contains("sound device was lost"));
}

}  // namespace

namespace {

TEST(OpenALDevice, WithoutADeviceStaysSilentKeepsTryingAndNeverCrashes) {
  platform::Log log;
  auto sink = std::make_shared<platform::MemoryLogSink>();
  log.AddSink(sink);
  OpenALAudioDevice device(
      platform::OpenALOptions{.deviceName = "no such sound device", .reopenInterval = 0.01, .log = &log});
  ASSERT_FALSE(device.IsOpen());
  EXPECT_TRUE(sink->Contains("no sound device could be opened"));

  auto clip = std::make_shared<platform::AudioClip>("blip", 1, 8000, std::vector<float>(800, 0.5f));
  const platform::VoiceParams params{.loop = true, .group = AudioGroup::Music};
  // Every call a voice can receive is made with no device open, and each must simply return.
  // Update is told 0.02 s, more than the 0.01 s interval, so each round also makes a new attempt
  // to open.
  for (int i = 0; i < 5; ++i) {
    device.Play(1, clip, params, 0.05);
    device.PlayOneShot(1, clip, 0.5f, params);
    device.Pause(1);
    device.Resume(1);
    device.SetParams(1, params);
    device.SetMix(platform::MixState{.pitch = 0.65f, .reverbMillibels = -1050.0f});
    device.Update(0.02);  // tries the missing device again
    device.Stop(1);
    device.Release(1);
  }
  EXPECT_FALSE(device.IsOpen());
  // No attempt succeeded, so the epoch has not moved, whereas the reopened loopback device above
  // reads 1.
  EXPECT_EQ(device.Epoch(), 0u);
  std::vector<float> out(2 * 64, 1.0f);
  EXPECT_FALSE(device.Render(out.data(), 64));
  EXPECT_EQ(Rms(out), 0.0);
}

}  // namespace
