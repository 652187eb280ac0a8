// The sound device of headless runs and tests: plays nothing, records every request in order
// ("play 3 music_bg loop", "oneshot 5 coin 0.8", "pause 3", "param musicvolume -80"), and keeps
// what each voice would be doing now.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

struct AudioCommand {
  enum class Kind { Play, Stop, Pause, Resume, OneShot, Params, Release, Parameter };
  Kind kind = Kind::Play;
  VoiceId voice = 0;
  std::string clip;       // Play, OneShot
  VoiceParams params;     // Play, OneShot, Params
  float volumeScale = 1;  // OneShot
  double offset = 0;      // Play
  std::string parameter;  // Parameter: "musicvolume", "sfxvolume", "mastervolume", "pitch", "reverb"
  float value = 0;        // Parameter
  // The request as one line, as listed above.
  std::string Text() const;
};

class HeadlessAudioDevice : public AudioDevice {
 public:
  struct VoiceView {
    std::string clip;
    bool playing = false;  // started and not stopped (a clip's natural end is not tracked)
    bool paused = false;
    VoiceParams params;
    int oneShots = 0;  // one-shots asked since the voice last started
  };

  const char* Name() const override { return "headless"; }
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
  std::uint64_t Epoch() const override { return epoch_; }

  // The most recent commands: at least kKeptCommands of them once that many were given; older
  // ones are dropped in blocks so that an hours-long headless run stays flat in memory.
  static constexpr std::size_t kKeptCommands = 20000;
  const std::vector<AudioCommand>& Commands() const { return commands_; }
  std::uint64_t DroppedCommands() const { return dropped_; }
  std::vector<std::string> Lines() const;
  // Whether a recorded line contains `text`.
  bool Contains(std::string_view text) const;
  std::size_t Count(std::string_view text) const;
  void Clear() { commands_.clear(); }
  const VoiceView* Voice(VoiceId voice) const;
  const MixState& Mix() const { return mix_; }
  // Behaves as a device that was lost and came back: every voice is dropped.
  void DropAllVoices();

 private:
  void Record(AudioCommand c);
  std::vector<AudioCommand> commands_;
  std::uint64_t dropped_ = 0;
  std::map<VoiceId, VoiceView> voices_;
  MixState mix_;
  bool mixSet_ = false;
  std::uint64_t epoch_ = 0;
};

}  // namespace platform
