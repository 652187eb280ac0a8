// Sound sources: the state scripts change and read; AudioSystem carries it to the device.
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace platform {

AudioSource::~AudioSource() {
  Detach();
}

// Clearing the pointer makes a second call harmless: OnRemoved and the destructor can both come
// through here.
void AudioSource::Detach() {
  if (system_ != nullptr) system_->Unregister(this);
  system_ = nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  clip_ = std::move(clip);
  if (state_ != State::Stopped) Stop();
  time_ = 0.0;
}

void AudioSource::Play() {
  if (!clip_) return;
  state_ = State::Playing;
  time_ = 0.0;
  // The new generation is what makes a replay heard. A source already playing keeps the same
  // state, so AudioSystem::Push would otherwise see nothing to restart.
  ++generation_;
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  time_ = 0.0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip || !std::isfinite(volumeScale)) return;
  oneShots_.push_back({std::move(clip), std::max(volumeScale, 0.0f)});
}

// The position is kept within the clip, and is 0 without one. On a stopped source it does not
// affect the next start, because Play goes back to 0.
void AudioSource::SetTime(double seconds) {
  if (!std::isfinite(seconds)) return;
  double length = clip_ ? clip_->Length() : 0.0;
  time_ = std::clamp(seconds, 0.0, length);
  if (state_ != State::Stopped) ++generation_;
}

// Registration comes at the first activation that finds an AudioSystem; until then Play only
// changes the state here and no device hears it. Later activations keep the same voice.
void AudioSource::OnActivated() {
  if (system_ == nullptr) {
    if (auto* system = engine().Service<AudioSystem>()) system->Register(this);
  }
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDeactivated() {
  Stop();
}

void AudioSource::OnRemoved() {
  Detach();
}

void AudioSource::Describe(nlohmann::json& out) const {
  out["clip"] = clip_ ? clip_->name : "";
  out["playing"] = IsPlaying();
  out["paused"] = IsPaused();
  out["loop"] = loop;
  out["volume"] = volume;
  out["group"] = AudioGroupName(outputAudioMixerGroup);
}

}  // namespace platform
