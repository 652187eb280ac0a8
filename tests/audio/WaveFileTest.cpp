// WAVE files of recorded sound: what is written reads back sample for sample, a recording keeps
// in step with the frames it follows, and a file that is not a WAVE file says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/audio/MixRecorder.h"
#include "platform/audio/OpenALAudioDevice.h"
#include "platform/audio/Synthesizer.h"
#include "platform/audio/WaveFile.h"
#include "tests/core/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

// Writes sound files into a scratch folder named after the process id, reads them back through
// ReadWaveFile and compares rate, channels and samples. The folder is made before each test and
// removed with its contents afterwards, so file names need to differ only within a test. The last
// test drives a recording device and a MixRecorder frame by frame, then searches the closed file
// for the moment a clip begins.
class WaveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sparkbot-wave-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(WaveFiles, FloatFramesReadBackExactlyEvenAboveFullScale) {
  const std::vector<float> frames{0.0f, -0.0f, 0.25f, -1.0f, 1.5f, -2.0f, 1e-7f, 0.999f};
  platform::WaveWriter w;
  std::string error;
  ASSERT_TRUE(w.Open(dir / "a.wav", 2, 22050, error)) << error;
  // Write counts sample frames, not floats: two stereo frames are four floats, so the next call
  // starts at offset 4.
  ASSERT_TRUE(w.Write(frames.data(), 2));
  ASSERT_TRUE(w.Write(frames.data() + 4, 2));
  ASSERT_TRUE(w.Close());
  // A 44-byte header and eight 4-byte floats make 76 bytes.
  EXPECT_EQ(fs::file_size(dir / "a.wav"), 44u + frames.size() * 4);
  platform::WaveData d;
  ASSERT_TRUE(platform::ReadWaveFile(dir / "a.wav", d, error)) << error;
  EXPECT_EQ(d.channels, 2);
  EXPECT_EQ(d.rate, 22050);
  EXPECT_EQ(d.samples, frames);
}

TEST_F(WaveFiles, SixteenBitFilesReadAsFullScaleFloats) {
  // A hand-made header: PCM, mono, 8000 Hz, two samples.
  const unsigned char bytes[] = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W',  'A',  'V',  'E',
                                 'f',  'm',  't', ' ', 16,   0,    0, 0, 1,    0,    1,    0,
                                 0x40, 0x1f, 0,   0,   0x80, 0x3e, 0, 0, 2,    0,    16,   0,
                                 'd',  'a',  't', 'a', 4,    0,    0, 0, 0x00, 0x40, 0x00, 0x80};
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(dir / "b.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  platform::WaveData d;
  std::string error;
  ASSERT_TRUE(platform::ReadWaveFile(dir / "b.wav", d, error)) << error;
  EXPECT_EQ(d.rate, 8000);
  // Samples are little-endian and signed: 00 40 is 16384, and 16384 / 32768 gives 0.5; 00 80 is
  // -32768, which gives -1.0.
  EXPECT_EQ(d.samples, (std::vector<float>{0.5f, -1.0f}));
}

TEST_F(WaveFiles, WhatIsNotAWaveFileIsToldSo) {
  std::ofstream(dir / "c.wav") << "not a sound";
  platform::WaveData d;
  std::string error;
  EXPECT_FALSE(platform::ReadWaveFile(dir / "c.wav", d, error));
  EXPECT_NE(error.find("is not a WAVE file"), std::string::npos) << error;
  EXPECT_FALSE(platform::ReadWaveFile(dir / "missing.wav", d, error));
  platform::WaveWriter w;
  // Neither parent folder exists, so the writer cannot create the file.
  EXPECT_FALSE(w.Open(dir / "no" / "such" / "folder.wav", 2, 44100, error));
  EXPECT_NE(error.find("cannot write the sound recording"), std::string::npos) << error;
}

TEST_F(WaveFiles, ARecordingFollowsTheFramesItIsGiven) {
  if (!platform::OpenALAudioDevice::LoopbackAvailable())
    GTEST_SKIP() << "this OpenAL has no ALC_SOFT_loopback";
  sparkbot::test::EngineFixture f;
  std::string error;
  auto device = platform::MakeRecordingDevice(f.engine, error);
  ASSERT_TRUE(device) << error;
  auto tick = platform::SynthesizeClip(R"({"length":0.05,"layers":[{"freq":1000,"envelope":{"attack":0}}]})",
                                       "tick", error);
  ASSERT_TRUE(tick) << error;
  platform::MixRecorder recorder(device, 44100);
  ASSERT_TRUE(recorder.Open(dir / "run.wav", error)) << error;
  // 1/120 s is 367.5 frames: the halves add up instead of being lost.
  for (int frame = 0; frame < 120; ++frame) {
    // The clip is played before the frame's Advance, with 60 frames already recorded: 60 × 367.5 =
    // 22050 sample frames.
    if (frame == 60) device->PlayOneShot(1, tick, 1.0f, platform::VoiceParams{});
    recorder.Advance(1.0 / 120.0);
  }
  EXPECT_DOUBLE_EQ(recorder.Seconds(), 1.0);
  ASSERT_TRUE(recorder.Close());
  platform::WaveData d;
  ASSERT_TRUE(platform::ReadWaveFile(dir / "run.wav", d, error)) << error;
  ASSERT_EQ(d.samples.size(), 2u * 44100);
  // The tick sounds from the frame it was played in: half a second in, not a sample sooner.
  std::size_t first = d.samples.size();
  // The total size stands for "nothing heard yet" and keeps the loop going. Samples interleave two
  // channels, so i / 2 turns a sample index into a frame index.
  for (std::size_t i = 0; i < d.samples.size() && first == d.samples.size(); ++i) {
    if (std::fabs(d.samples[i]) > 1e-3f) first = i / 2;
  }
  // Integer division leaves a tolerance: 220 covers frames 22000 to 22099, and the next check cuts
  // that down to 22050 to 22099.
  EXPECT_EQ(first / 100, 22050u / 100);
  EXPECT_GE(first, 22050u);
}

}  // namespace
