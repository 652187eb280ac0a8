// A sound source on a scene object: one clip that plays, pauses, resumes, stops and loops, and
// one-shots played over it; routed to a group of the mix. The source holds the state scripts
// read (IsPlaying, Time); the audio system carries it to the sound device once a frame.
//
// Like the common engines of this kind: Play starts the clip from its beginning; setting another
// clip stops the old one; a source whose object is deactivated stops, and with playOnAwake it
// starts again on activation; Stop and Pause take the one-shots along; removing the source
// silences everything it played. A sound that must outlive its object goes through
// AudioSystem::PlayDetached.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Object.h"

namespace platform {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(std::shared_ptr<AudioClip> clip) : clip_(std::move(clip)) {}
  ~AudioSource() override;

  float volume = 1.0f;  // 0 .. 1
  float pitch = 1.0f;   // multiplied by the mix's "pitch"
  bool loop = false;
  bool playOnAwake = true;
  AudioGroup outputAudioMixerGroup = AudioGroup::Master;

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  // A different clip stops what played; the same clip changes nothing.
  void SetClip(std::shared_ptr<AudioClip> clip);

  // Starts the clip from its beginning (again, when it already plays). Without a clip, nothing.
  void Play();
  void Stop();
  // Holds the clip where it stands; UnPause carries on from there.
  void Pause();
  void UnPause();
  void Resume() { UnPause(); }
  // Plays `clip` once over the source's own clip, at volume × volumeScale; the source's clip,
  // IsPlaying and Time are untouched.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

  // The clip is playing: started, not paused, not stopped, not at the end of a clip that does not loop.
  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  // Seconds into the clip. Setting it while playing or paused jumps there.
  double Time() const { return time_; }
  void SetTime(double seconds);

  void OnActivated() override;
  void OnDeactivated() override;
  void OnRemoved() override;
  void Describe(nlohmann::json& out) const override;
  const char* TypeName() const override { return "AudioSource"; }

 private:
  friend class AudioSystem;
  enum class State : std::uint8_t { Stopped, Playing, Paused };
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale;
  };
  VoiceParams Params() const { return {volume, pitch, loop, outputAudioMixerGroup}; }
  void Detach();

  std::shared_ptr<AudioClip> clip_;
  State state_ = State::Stopped;
  double time_ = 0.0;
  std::uint64_t generation_ = 0;   // grows at every start or jump, so the system restarts the voice
  std::vector<OneShot> oneShots_;  // asked this frame, not yet on the device

  // Kept by the audio system: what the device was last told.
  AudioSystem* system_ = nullptr;
  VoiceId voice_ = 0;
  State pushedState_ = State::Stopped;
  std::uint64_t pushedGeneration_ = 0;
  VoiceParams pushedParams_;
};

}  // namespace platform
