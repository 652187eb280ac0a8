// Sources in a running engine with the recording device: what the device is told, and the
// state scripts read (playing, paused, time) through play, pause, resume, one-shots, loops,
// the mix's pitch, activation, removal and a lost device.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "tests/core/EngineFixture.h"

namespace {

using platform::AudioClip;
using platform::AudioGroup;
using platform::AudioSource;

// Drives audio sources through an engine and checks two things side by side: the state a source
// reports at once, and the commands the recording device has collected once a frame has run. Play,
// Pause and the like change the source immediately, but the device hears of them only when a frame
// pushes them, so device checks follow Frame or Seconds. Commands are matched as text holding a
// voice number, which Voice looks up in the log. Clearing the log therefore also forgets the
// voices.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds) {
  return std::make_shared<AudioClip>(name, 1, 1000,
                                     std::vector<float>(static_cast<std::size_t>(seconds * 1000)));
}

class AudioSourceTest : public ::testing::Test, public sparkbot::test::EngineFixture {
 protected:
  // Members initialise in declaration order, so `device` has to stay declared above `system`:
  // InstallAudio is handed the shared pointer and needs it already filled. The engine comes from a
  // base class and so exists before both.
  AudioSourceTest()
      : device(std::make_shared<platform::HeadlessAudioDevice>()),
        system(platform::InstallAudio(engine, device)) {}

  // The clip goes in last, once playOnAwake is off, so the source stays quiet until a test calls
  // Play.
  AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, const std::string& name = "Speaker") {
    auto* object = engine.CreateObject(name);
    auto* source = object->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->SetClip(std::move(clip));
    return source;
  }
  // The device's voice of a source, read from its first "play" line.
  std::string Voice(const std::string& clip) {
    for (const auto& c : device->Commands()) {
      if (c.kind == platform::AudioCommand::Kind::Play && c.clip == clip) return std::to_string(c.voice);
    }
    // No start was logged for the clip. Counts built on "?" then come out as zero, while
    // std::stoul on it throws.
    return "?";
  }

  std::shared_ptr<platform::HeadlessAudioDevice> device;
  platform::AudioSystem& system;
  std::shared_ptr<AudioClip> music = Clip("music", 1.0);
  std::shared_ptr<AudioClip> coin = Clip("coin", 0.2);
};

TEST_F(AudioSourceTest, PlaysOnTheDeviceAndKeepsRealTimeWhateverTheTimeScale) {
  auto* source = MakeSource(music);
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  Frame();
  EXPECT_TRUE(device->Contains("play " + Voice("music") + " music"));
  engine.time.timeScale = 0.25f;  // the game slows; sound slows only through the mix's pitch
  Seconds(0.5);
  // Time scaled by 0.25 would read about 0.125 here, far outside the tolerance of 12.5 ms.
  EXPECT_NEAR(source->Time(), 0.5, 1.5 / 120);
  EXPECT_EQ(engine.Service<platform::AudioMixer>(), &system.Mixer());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseCarriesOnFromIt) {
  auto* source = MakeSource(music);
  source->Play();
  Seconds(0.3);
  source->Pause();
  const double held = source->Time();
  Seconds(0.5);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());
  // Compared exactly: the half second spent paused may not move the place at all.
  EXPECT_EQ(source->Time(), held);
  const std::string voice = Voice("music");
  EXPECT_EQ(device->Count("pause " + voice), 1u);

  source->Pause();  // pausing twice changes nothing
  source->Resume();
  Seconds(0.2);
  EXPECT_TRUE(source->IsPlaying());
  // About 0.3 s before the pause and 0.2 s after it give 0.5 s; had the pause counted, the 1 s
  // clip would have run out.
  EXPECT_NEAR(source->Time(), held + 0.2, 1.5 / 120);
  EXPECT_EQ(device->Count("resume " + voice), 1u);
  EXPECT_EQ(device->Count("play " + voice), 1u);  // resumed, not started again
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipWithoutInterruptingIt) {
  auto* source = MakeSource(music);
  source->loop = true;
  source->Play();
  Seconds(0.4);
  const double before = source->Time();
  source->PlayOneShot(coin, 0.8f);
  source->PlayOneShot(coin);  // overlapping clicks overlap
  Frame();
  const std::string voice = Voice("music");
  // A one-shot goes out on the source's own voice, with its volume scale last on the line. The
  // call without a scale shows up as 1.
  EXPECT_EQ(device->Count("oneshot " + voice + " coin 0.8"), 1u);
  EXPECT_EQ(device->Count("oneshot " + voice + " coin 1"), 1u);
  EXPECT_EQ(device->Count("play " + voice), 1u);
  EXPECT_EQ(source->Clip(), music);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_GT(source->Time(), before);
}

TEST_F(AudioSourceTest, ClipsEndUnlessTheyLoop) {
  auto* once = MakeSource(music, "Once");
  auto* looped = MakeSource(Clip("loop", 1.0), "Looped");
  looped->loop = true;
  once->Play();
  looped->Play();
  Seconds(1.25);
  EXPECT_FALSE(once->IsPlaying());
  // A clip that has run out reads 0, not its length. The looped one wraps instead: 1.25 s into a 1
  // s clip is 0.25 s.
  EXPECT_EQ(once->Time(), 0.0);
  EXPECT_FALSE(device->Contains("stop"));  // the device ends a clip itself, one-shots and all
  EXPECT_TRUE(looped->IsPlaying());
  EXPECT_NEAR(looped->Time(), 0.25, 1.5 / 120);
}

TEST_F(AudioSourceTest, TheMixPitchSetsThePaceOfEverySource) {
  auto* source = MakeSource(music);
  source->pitch = 2.0f;
  source->Play();
  Frame();
  system.Mixer().SetFloat("pitch", 0.25f);
  Seconds(1.0);
  // The source's pitch and the mix's multiply: 2 x 0.25 = 0.5, so one second moves the clip half a
  // second. The mix's pitch alone would give 0.25 s, and the source's alone would run the clip to
  // its end.
  EXPECT_NEAR(source->Time(), 0.5, 2.0 / 120);
  EXPECT_EQ(device->Count("param pitch 0.25"), 1u);
  EXPECT_FLOAT_EQ(device->Mix().pitch, 0.25f);
}

TEST_F(AudioSourceTest, OnlyNetChangesReachTheDevice) {
  auto* source = MakeSource(music);
  Frame();
  // Drops whatever creating the source has logged, so the checks below see this test's commands
  // alone.
  device->Clear();
  source->Play();
  source->PlayOneShot(coin);
  source->Stop();  // takes the one-shot with it
  Frames(3);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(device->Commands().empty()) << device->Lines().front();

  system.Mixer().SetFloat("musicvolume", -80.0f);
  source->outputAudioMixerGroup = AudioGroup::Music;
  source->Play();
  Frames(3);
  EXPECT_EQ(device->Count("param musicvolume -80"), 1u);
  EXPECT_EQ(device->Lines().size(), 2u);  // the parameter and the start; nothing more in steady frames
  // The group was chosen before Play, so it travels in the start's parameters and needs no command
  // of its own.
  EXPECT_EQ(device->Voice(std::stoul(Voice("music")))->params.group, AudioGroup::Music);
}

TEST_F(AudioSourceTest, ActivationPlaysOnAwakeDeactivationStopsAndRemovalReleases) {
  auto* object = engine.CreateObject("Music");
  // Made inactive before the component is added, so it is the later activation that starts the
  // clip. playOnAwake keeps its default here, unlike in MakeSource.
  object->SetActive(false);
  auto* source = object->AddComponent<AudioSource>(music);
  source->loop = true;
  object->SetActive(true);
  EXPECT_TRUE(source->IsPlaying());
  Frame();
  const std::string voice = Voice("music");
  object->SetActive(false);
  Frame();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(device->Count("stop " + voice), 1u);

  source->SetClip(coin);  // a new clip on a stopped source just waits
  EXPECT_FALSE(source->IsPlaying());
  engine.Remove(object);
  Frame();
  EXPECT_EQ(device->Count("release " + voice), 1u);
  EXPECT_EQ(system.SourceCount(), 0u);
}

TEST_F(AudioSourceTest, DetachedSoundsOutliveTheObjectThatAsked) {
  auto* object = engine.CreateObject("Candy");
  system.PlayDetached(coin, 0.5f);
  engine.Remove(object);
  Frames(2);
  ASSERT_EQ(device->Count("oneshot"), 1u);
  // Two frames are far shorter than the 0.2 s clip, so the voice must still be held although the
  // object is gone.
  EXPECT_FALSE(device->Contains("release"));
}

TEST_F(AudioSourceTest, ALostDeviceGetsBackWhatShouldBeSounding) {
  auto* playing = MakeSource(music, "Music");
  auto* paused = MakeSource(Clip("ambient", 1.0), "Ambient");
  playing->Play();
  paused->Play();
  system.Mixer().SetFloat("reverb", -1050.0f);
  Seconds(0.5);
  paused->Pause();
  Frame();
  // Cleared before the voices drop, so every Play found below is a restart and Voice reads the new
  // voice numbers.
  device->Clear();
  device->DropAllVoices();
  Frame();
  EXPECT_TRUE(device->Contains("param reverb -1050"));
  int restarts = 0;
  for (const auto& c : device->Commands()) {
    if (c.kind != platform::AudioCommand::Kind::Play) continue;
    ++restarts;
    EXPECT_NEAR(c.offset, (c.clip == "music" ? playing : paused)->Time(), 1e-9) << c.clip;
    // Guards the comparison above: an offset and a time that had both fallen back to 0 would agree
    // with each other.
    EXPECT_GT(c.offset, 0.45) << c.clip;
  }
  EXPECT_EQ(restarts, 2);
  // A paused source is restarted at its place and then paused again, since the new voice knows
  // nothing of the old one's state.
  EXPECT_TRUE(device->Contains("pause " + Voice("ambient")));
  EXPECT_TRUE(device->Voice(std::stoul(Voice("ambient")))->paused);
}

}  // namespace
