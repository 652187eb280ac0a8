// The sound device over OpenAL Soft: a device and context, a pool of sources shared by the voices
// and their one-shots, one buffer per clip, and an EFX reverb slot when the device has one. A lost
// device never crashes the game: the sound goes silent, and the backend tries to open a device
// again, often at first and then every half minute; when one comes back the audio system starts
// again what should be playing. A loopback device (ALC_SOFT_loopback) renders to memory for tests.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform {

class Log;

struct OpenALOptions {
  std::string deviceName;       // empty: the system's default output
  bool loopback = false;        // render to memory through Render() instead of a sound card
  int loopbackRate = 44100;     // frames per second of Render()
  double reopenInterval = 2.0;  // real seconds before the first try to open a device again; the
                                // tries then thin out to one every 30 s while none opens
  int maxSources = 64;          // voices and one-shots that sound at once
  Log* log = nullptr;           // where trouble with the device is told
  bool openLater = false;       // open on the second Update, once the first frame is on screen,
                                // instead of in the constructor: a start then does not wait
                                // on the sound system; what plays meanwhile starts on opening
};

class OpenALAudioDevice : public AudioDevice {
 public:
  explicit OpenALAudioDevice(OpenALOptions options = {});
  ~OpenALAudioDevice() override;
  OpenALAudioDevice(const OpenALAudioDevice&) = delete;
  OpenALAudioDevice& operator=(const OpenALAudioDevice&) = delete;

  // Whether this OpenAL can render to memory at all.
  static bool LoopbackAvailable();

  const char* Name() const override { return "openal"; }
  void Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
            double offset) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void PlayOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, float volumeScale,
                   const VoiceParams& params) override;
  void SetParams(VoiceId voice, const VoiceParams& params) override;
  void Release(VoiceId voice) override;
  void SetMix(const MixState& mix) override;
  void Update(double realDelta) override;
  std::uint64_t Epoch() const override;

  // A device is open and sounding.
  bool IsOpen() const;
  bool HasReverb() const;
  // Loopback only: mixes `frames` stereo float frames (left, right) into `out`. While no device
  // is open it writes silence and returns false.
  bool Render(float* out, int frames);
  // Behaves as though the device had been unplugged, for tests of loss and recovery.
  void SimulateDisconnect();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
