// What the audio system asks of a sound device. The system keeps the truth (which source plays
// what, where, how loud) and tells the device only the changes, once per frame; a device turns
// them into sound (OpenALAudioDevice) or into a record for tests (HeadlessAudioDevice).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace platform {

// One source's channel on the device: its clip and the one-shots played over it.
using VoiceId = std::uint32_t;

struct VoiceParams {
  float volume = 1.0f;  // the source's own level, 0 .. 1
  float pitch = 1.0f;   // the source's own pitch, before the mix's
  bool loop = false;
  AudioGroup group = AudioGroup::Master;
  bool operator==(const VoiceParams&) const = default;
};

struct MixState {
  float volumeDb[kAudioGroupCount] = {0.0f, 0.0f, 0.0f};
  float pitch = 1.0f;                 // already within the mix's range
  float reverbMillibels = -10000.0f;  // already within -10000 .. 0
  // The gain a source routed to `group` gets from the mix.
  float Gain(AudioGroup group) const;
  bool operator==(const MixState&) const = default;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* Name() const = 0;

  // Starts `clip` on the voice `offset` seconds in, replacing what the voice played before.
  virtual void Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
                    double offset) = 0;
  // Stops the voice's clip and its one-shots.
  virtual void Stop(VoiceId voice) = 0;
  // Holds the voice's clip and one-shots where they are, and carries them on.
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  // Plays `clip` once over whatever the voice plays, at volume × volumeScale.
  virtual void PlayOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, float volumeScale,
                           const VoiceParams& params) = 0;
  virtual void SetParams(VoiceId voice, const VoiceParams& params) = 0;
  // The source is gone: the voice falls silent and what it held returns to the device.
  virtual void Release(VoiceId voice) = 0;
  virtual void SetMix(const MixState& mix) = 0;
  // Once a frame after the frame's changes: housekeeping and the check for a lost device.
  virtual void Update(double /*realDelta*/) {}
  // Grows each time the device dropped every voice (a device was lost and opened again);
  // the system then starts again what should be playing.
  virtual std::uint64_t Epoch() const { return 0; }
};

}  // namespace platform
