// The audio system: source clocks, and the once-a-frame push of changes to the device.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/audio/Synthesizer.h"

namespace platform {

namespace {
// The device was told of no start for this source yet (or has lost it).
constexpr std::uint64_t kNeverPushed = ~std::uint64_t{0};
}  // namespace

// Either pointer may be null: a missing mixer is replaced by a neutral one, a missing device by
// the headless one.
AudioSystem::AudioSystem(Engine& engine, std::shared_ptr<AudioMixer> mixer,
                         std::shared_ptr<AudioDevice> device)
    : engine_(engine), mixer_(std::move(mixer)), device_(std::move(device)) {
  if (!mixer_) mixer_ = std::make_shared<AudioMixer>(&engine_.log);
  if (!device_) device_ = std::make_shared<HeadlessAudioDevice>();
  // Detached sounds get a voice of their own, so stopping or releasing a source's voice does not
  // cut them.
  detachedVoice_ = nextVoice_++;
  sources_.reserve(64);
  detached_.reserve(16);
  deviceEpoch_ = device_->Epoch();
}

AudioSystem::~AudioSystem() {
  // A source may outlive the system and must not keep a pointer to it.
  for (AudioSource* s : sources_) s->system_ = nullptr;
}

void AudioSystem::Register(AudioSource* source) {
  if (source->system_ == this) return;
  source->system_ = this;
  source->voice_ = nextVoice_++;
  source->pushedState_ = AudioSource::State::Stopped;
  // A new source's generation_ is 0, so a pushed value of 0 would look like a start already sent.
  source->pushedGeneration_ = kNeverPushed;
  sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return;
  sources_.erase(it);
  device_->Release(source->voice_);
  source->system_ = nullptr;
}

// Only queues the sound; the next OnRender plays it. The finite check comes first because
// std::clamp would let a NaN through.
void AudioSystem::PlayDetached(std::shared_ptr<AudioClip> clip, float volume, AudioGroup group) {
  if (!clip || !std::isfinite(volume)) return;
  detached_.push_back({std::move(clip), std::clamp(volume, 0.0f, 1.0f), group});
}

// The clock moves only once the device knows the current start, so the frame that first pushes a
// Play or a jump adds no time.
void AudioSystem::Advance(AudioSource& s, double realDelta, float mixPitch) {
  if (s.state_ != AudioSource::State::Playing || s.pushedState_ != AudioSource::State::Playing ||
      s.pushedGeneration_ != s.generation_ || !s.clip_) {
    return;
  }
  double length = s.clip_->Length();
  // A 0.02 s frame at source pitch 1.5 and mix pitch 0.5 adds 0.015 s. A negative source pitch
  // counts as 0 and holds the clock.
  s.time_ += realDelta * std::max(s.pitch, 0.0f) * mixPitch;
  if (s.time_ < length) return;
  if (s.loop && length > 0.0) {
    // Keeps the overshoot: a 2 s clip at 2.03 s goes on from 0.03 s.
    s.time_ = std::fmod(s.time_, length);
  } else {
    // The device ends the clip by itself; telling it to stop would cut the one-shots too.
    s.state_ = AudioSource::State::Stopped;
    // With both states equal, Push sees nothing to stop.
    s.pushedState_ = AudioSource::State::Stopped;
    s.time_ = 0.0;
  }
}

void AudioSystem::Push(AudioSource& s) {
  using State = AudioSource::State;
  const VoiceParams params = s.Params();
  if (s.state_ == State::Stopped) {
    // Stopping also silences the voice's one-shots; those asked for this frame are sent further
    // down, after the stop, and still sound.
    if (s.pushedState_ != State::Stopped) device_->Stop(s.voice_);
  } else if (s.generation_ != s.pushedGeneration_ || s.pushedState_ == State::Stopped) {
    device_->Play(s.voice_, s.clip_, params, s.time_);
    s.pushedGeneration_ = s.generation_;
    s.pushedParams_ = params;
    // A source paused before its start was pushed still needs the Play, so that the voice holds
    // the clip at time_ for a later Resume.
    if (s.state_ == State::Paused) device_->Pause(s.voice_);
  } else {
    if (!(params == s.pushedParams_)) {
      device_->SetParams(s.voice_, params);
      s.pushedParams_ = params;
    }
    if (s.state_ == State::Paused && s.pushedState_ == State::Playing) device_->Pause(s.voice_);
    if (s.state_ == State::Playing && s.pushedState_ == State::Paused) device_->Resume(s.voice_);
  }
  s.pushedState_ = s.state_;
  if (!s.oneShots_.empty()) {
    for (const auto& shot : s.oneShots_) device_->PlayOneShot(s.voice_, shot.clip, shot.volumeScale, params);
    s.oneShots_.clear();
  }
}

void AudioSystem::OnRender() {
  if (device_->Epoch() != deviceEpoch_) {
    // Every voice was lost with the old device: start again what should be sounding.
    deviceEpoch_ = device_->Epoch();
    // The mixer's version starts at 1 and grows, so 0 forces the mix to be sent to the reopened
    // device.
    pushedMixVersion_ = 0;
    for (AudioSource* s : sources_) {
      // Push now takes its start branch for playing and paused sources, at their current time_;
      // stopped ones send nothing.
      s->pushedState_ = AudioSource::State::Stopped;
      s->pushedGeneration_ = kNeverPushed;
    }
  }
  if (mixer_->Version() != pushedMixVersion_) {
    MixState mix;
    for (int g = 0; g < kAudioGroupCount; ++g)
      mix.volumeDb[g] = mixer_->GroupVolumeDb(static_cast<AudioGroup>(g));
    mix.pitch = mixer_->Pitch();
    mix.reverbMillibels = mixer_->ReverbMillibels();
    device_->SetMix(mix);
    pushedMixVersion_ = mixer_->Version();
  }
  // Unscaled time keeps the source clocks in real time when the game's time scale changes.
  const double realDelta = engine_.time.unscaledDeltaTime;
  const float mixPitch = mixer_->Pitch();
  // Indexing, not iterators: a device call never adds sources, but stay safe if one did.
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    Advance(*sources_[i], realDelta, mixPitch);
    Push(*sources_[i]);
  }
  for (const auto& d : detached_) {
    // The volume travels in the params, so the scale stays 1; passing it in both would apply it
    // twice.
    device_->PlayOneShot(detachedVoice_, d.clip, 1.0f, VoiceParams{d.volume, 1.0f, false, d.group});
  }
  detached_.clear();
  device_->Update(realDelta);
  // The clips the first frame asked for are what the next start reads ahead.
  if (!firstFrameDone_) {
    firstFrameDone_ = true;
    ClipsFirstFrameDone();
  }
}

// AddSystem gets a raw pointer, while the service entry shares ownership of the system. The mixer
// service is the same object the system reads, so parameters set by scripts reach the device at
// the next OnRender.
AudioSystem& InstallAudio(Engine& engine, std::shared_ptr<AudioDevice> device) {
  RegisterAudioClipLoader(engine.resources);
  auto mixer = std::make_shared<AudioMixer>(&engine.log);
  auto system = std::make_shared<AudioSystem>(engine, mixer, std::move(device));
  engine.SetService<AudioMixer>(mixer);
  engine.SetService<AudioSystem>(system);
  engine.AddSystem(system.get());
  return *system;
}

}  // namespace platform
