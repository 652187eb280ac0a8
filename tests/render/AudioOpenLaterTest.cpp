// The sound device opened after the first frame instead of at start-up: nothing is heard before
// it opens, and what the game started meanwhile is heard once it has. (It lives with the
// start-up tests: opening later is one of the things that make the first frame come sooner.)
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/OpenALAudioDevice.h"
#include "platform/audio/Synthesizer.h"
#include "tests/audio/Signal.h"
#include "tests/core/EngineFixture.h"

namespace {

using platform::OpenALAudioDevice;
using sparkbot::test::Rms;

constexpr int kRate = 44100;

class AudioOpenLater : public ::testing::Test, public sparkbot::test::EngineFixture {};

TEST_F(AudioOpenLater, OpensAfterTheFirstFrameAndPlaysWhatWasStartedBefore) {
  if (!OpenALAudioDevice::LoopbackAvailable()) GTEST_SKIP() << "this OpenAL has no ALC_SOFT_loopback";
  auto device = std::make_shared<OpenALAudioDevice>(platform::OpenALOptions{
      .loopback = true, .loopbackRate = kRate, .log = &engine.log, .openLater = true});
  EXPECT_FALSE(device->IsOpen()) << "opened at construction";
  platform::InstallAudio(engine, device);
  std::string error;
  auto tone =
      platform::SynthesizeClip(R"({"length":1,"loop":true,"layers":[{"freq":1000,"envelope":{"attack":0},
      "gain":0.5}]})",
                               "tone", error);
  ASSERT_TRUE(tone) << error;
  auto* source = engine.CreateObject("Music")->AddComponent<platform::AudioSource>();
  source->SetClip(tone);
  source->loop = true;
  source->Play();

  Frame();  // the first frame, drawn before the device is asked for
  EXPECT_FALSE(device->IsOpen());
  std::vector<float> out(2 * 2205, 1.0f);
  EXPECT_FALSE(device->Render(out.data(), 2205));
  EXPECT_EQ(Rms(out), 0.0);

  Frame();  // the first frame is on screen now
  ASSERT_TRUE(device->IsOpen());
  Frame();  // the audio system starts again what should be sounding
  std::vector<float> settle(2 * 4410);
  device->Render(settle.data(), 4410);
  out.assign(2 * 8820, 0.0f);
  ASSERT_TRUE(device->Render(out.data(), 8820));
  EXPECT_GT(Rms(out), 0.05) << "the music started before the device opened is not heard";
  EXPECT_FALSE(memoryLog->Contains("no sound device")) << "a quiet start must not be reported as a failure";
}

TEST(AudioOpenLaterNoDevice, AMissingDeviceIsReportedWhenTheOpenIsTriedNotBefore) {
  platform::Log log;
  auto sink = std::make_shared<platform::MemoryLogSink>();
  log.AddSink(sink);
  OpenALAudioDevice device(
      platform::OpenALOptions{.deviceName = "no such sound device", .log = &log, .openLater = true});
  device.Update(0.01);
  EXPECT_FALSE(sink->Contains("no sound device could be opened"));
  device.Update(0.01);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_TRUE(sink->Contains("no sound device could be opened"));
}

}  // namespace
