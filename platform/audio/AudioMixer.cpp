// The sound mix and its exposed parameters.
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {

const char* AudioGroupName(AudioGroup group) {
  switch (group) {
    case AudioGroup::Master:
      return "Master";
    case AudioGroup::Music:
      return "Music";
    case AudioGroup::SFX:
      return "SFX";
  }
  return "Master";
}

float DecibelsToGain(float db) {
  if (!(db > AudioMixer::kSilentDb)) return 0.0f;  // NaN lands here too: silence is the safe reading
  // Amplitude decibels: -20 gives 0.1, and the cap at kMaxDb limits the gain to 10.
  return std::pow(10.0f, std::min(db, AudioMixer::kMaxDb) / 20.0f);
}

// Resolves the name to a field, then shares one check and one store for all parameters. The Master
// level has no name here; it is set through SetGroupVolumeDb.
bool AudioMixer::SetFloat(const std::string& name, float value) {
  float* target = nullptr;
  if (name == "musicvolume")
    target = &volumeDb_[static_cast<int>(AudioGroup::Music)];
  else if (name == "sfxvolume")
    target = &volumeDb_[static_cast<int>(AudioGroup::SFX)];
  else if (name == "pitch")
    target = &pitch_;
  else if (name == "reverb")
    target = &reverbMb_;
  if (target == nullptr) {
    if (log_ != nullptr) log_->Write("audio: the mix has no parameter \"" + name + "\"");
    return false;
  }
  // Besides being meaningless to a device, a stored NaN would compare unequal to everything, so
  // each later set of NaN would raise the version again.
  if (!std::isfinite(value)) {
    if (log_ != nullptr) log_->Write("audio: ignored a value for \"" + name + "\" that is not a number");
    return false;
  }
  // Setting the same value every frame costs nothing: the version stays, so AudioSystem does not
  // push the mix again.
  if (*target != value) {
    *target = value;
    ++version_;
  }
  return true;
}

// Returns the raw stored value, not the limited one: after setting "pitch" to 6 this reads 6,
// while Pitch() gives 4.
bool AudioMixer::GetFloat(const std::string& name, float& value) const {
  if (name == "musicvolume")
    value = volumeDb_[static_cast<int>(AudioGroup::Music)];
  else if (name == "sfxvolume")
    value = volumeDb_[static_cast<int>(AudioGroup::SFX)];
  else if (name == "pitch")
    value = pitch_;
  else if (name == "reverb")
    value = reverbMb_;
  else
    return false;
  return true;
}

std::optional<AudioGroup> AudioMixer::FindGroup(const std::string& name) const {
  for (int i = 0; i < kAudioGroupCount; ++i) {
    if (name == AudioGroupName(static_cast<AudioGroup>(i))) return static_cast<AudioGroup>(i);
  }
  return std::nullopt;
}

// Infinities are ignored as well, so silence is asked for with kSilentDb or less, not with minus
// infinity.
void AudioMixer::SetGroupVolumeDb(AudioGroup group, float db) {
  if (!std::isfinite(db)) return;
  float& v = volumeDb_[static_cast<int>(group)];
  if (v != db) {
    v = db;
    ++version_;
  }
}

// Gains multiply down the tree: Master and Music both at -20 dB give 0.1 × 0.1 = 0.01, and a
// silent Master silences every group.
float AudioMixer::GroupGain(AudioGroup group) const {
  float master = DecibelsToGain(volumeDb_[static_cast<int>(AudioGroup::Master)]);
  if (group == AudioGroup::Master) return master;
  return master * DecibelsToGain(volumeDb_[static_cast<int>(group)]);
}

float AudioMixer::Pitch() const {
  return std::clamp(pitch_, 0.0f, kMaxPitch);
}

float AudioMixer::ReverbMillibels() const {
  return std::clamp(reverbMb_, -10000.0f, 0.0f);
}

}  // namespace platform
