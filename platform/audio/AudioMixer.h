// The sound mix: three groups ("Master", with "Music" and "SFX" under it) that every source
// routes to, and the parameters the game sets by name:
//   "musicvolume", "sfxvolume"  the Music and SFX group levels in decibels; -80 or less is silence
//   "pitch"                     multiplies the pitch of every source in the mix (1 = normal)
//   "reverb"                    the reverb's room level in millibels (-10000 none .. 0 full)
// The mix is an engine service: engine().Service<AudioMixer>().
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class Log;

enum class AudioGroup { Master = 0, Music = 1, SFX = 2 };
constexpr int kAudioGroupCount = 3;
const char* AudioGroupName(AudioGroup group);

// Decibels to a linear gain: 0 dB is 1, -80 dB and below are exactly 0.
float DecibelsToGain(float db);

class AudioMixer {
 public:
  static constexpr float kSilentDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;  // a level above this is taken as this
  static constexpr float kMaxPitch = 4.0f;

  explicit AudioMixer(Log* log = nullptr) : log_(log) {}

  // Sets an exposed parameter. False for an unknown name, and for a value that is not a
  // number (the parameter keeps its value and the log says why).
  bool SetFloat(const std::string& name, float value);
  // Reads an exposed parameter as last set. False, and `value` untouched, for an unknown name.
  bool GetFloat(const std::string& name, float& value) const;

  // A group by its name ("Master", "Music", "SFX").
  std::optional<AudioGroup> FindGroup(const std::string& name) const;
  float GroupVolumeDb(AudioGroup group) const { return volumeDb_[static_cast<int>(group)]; }
  void SetGroupVolumeDb(AudioGroup group, float db);
  // The linear gain a source routed to the group gets from the mix (the group and its parents).
  float GroupGain(AudioGroup group) const;
  // The pitch factor for every source: the "pitch" parameter, kept within 0 .. kMaxPitch.
  float Pitch() const;
  float ReverbMillibels() const;

  // Grows with every change, so the audio system pushes the mix only when it moved.
  std::uint64_t Version() const { return version_; }

 private:
  Log* log_;
  float volumeDb_[kAudioGroupCount] = {0.0f, 0.0f, 0.0f};
  float pitch_ = 1.0f;
  float reverbMb_ = -10000.0f;
  std::uint64_t version_ = 1;
};

}  // namespace platform
