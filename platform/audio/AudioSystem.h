// The audio system of an engine: keeps the sources' clocks (real time × pitch, so the game's
// time scale slows sound only through the mix's "pitch"), ends clips that do not loop, and once
// a frame, in the render phase, tells the device what changed in the sources and the mix.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"

namespace platform {

class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  // Lives as long as the engine it was installed on (see InstallAudio).
  AudioSystem(Engine& engine, std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioDevice> device);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  AudioMixer& Mixer() { return *mixer_; }
  AudioDevice& Device() { return *device_; }
  // Plays a clip once, tied to no source, so it plays on when the object that asked is removed.
  void PlayDetached(std::shared_ptr<AudioClip> clip, float volume = 1.0f, AudioGroup group = AudioGroup::SFX);

  void OnRender() override;

  std::size_t SourceCount() const { return sources_.size(); }

  // Sources join at their first activation and leave when removed.
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

 private:
  void Advance(AudioSource& s, double realDelta, float mixPitch);
  void Push(AudioSource& s);

  Engine& engine_;
  std::shared_ptr<AudioMixer> mixer_;
  std::shared_ptr<AudioDevice> device_;
  std::vector<AudioSource*> sources_;
  VoiceId nextVoice_ = 1;
  VoiceId detachedVoice_;
  std::uint64_t pushedMixVersion_ = 0;
  std::uint64_t deviceEpoch_ = 0;
  struct Detached {
    std::shared_ptr<AudioClip> clip;
    float volume;
    AudioGroup group;
  };
  std::vector<Detached> detached_;
  bool firstFrameDone_ = false;
};

// Sets audio up on an engine: the recipe loader for clips, the mix (Service<AudioMixer>) and the
// system (Service<AudioSystem>, also an engine system). Without a device, a HeadlessAudioDevice.
AudioSystem& InstallAudio(Engine& engine, std::shared_ptr<AudioDevice> device = nullptr);

}  // namespace platform
