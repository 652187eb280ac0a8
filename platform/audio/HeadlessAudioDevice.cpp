// The recording sound device.
#include "platform/audio/HeadlessAudioDevice.h"

#include <cmath>
#include <sstream>

namespace platform {

// A null offset or a non-looping voice adds nothing to a play line, so voice 3 looping music_bg
// from 1.5 seconds reads "play 3 music_bg loop at 1.5". Lines, Contains and Count all work on this
// text, so a change of wording here changes what their callers match.
std::string AudioCommand::Text() const {
  std::ostringstream s;
  switch (kind) {
    case Kind::Play:
      s << "play " << voice << ' ' << clip;
      if (params.loop) s << " loop";
      if (offset > 0) s << " at " << offset;
      break;
    case Kind::Stop:
      s << "stop " << voice;
      break;
    case Kind::Pause:
      s << "pause " << voice;
      break;
    case Kind::Resume:
      s << "resume " << voice;
      break;
    case Kind::OneShot:
      s << "oneshot " << voice << ' ' << clip << ' ' << volumeScale;
      break;
    case Kind::Params:
      s << "params " << voice << " volume " << params.volume << " pitch " << params.pitch
        << (params.loop ? " loop" : "") << " group " << AudioGroupName(params.group);
      break;
    case Kind::Release:
      s << "release " << voice;
      break;
    case Kind::Parameter:
      // The only line without a voice number, because a mix parameter belongs to the whole device.
      s << "param " << parameter << ' ' << value;
      break;
  }
  return s.str();
}

// A null clip is recorded with an empty name instead of being refused.
void HeadlessAudioDevice::Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip,
                               const VoiceParams& params, double offset) {
  AudioCommand c{
      .kind = AudioCommand::Kind::Play, .voice = voice, .clip = clip ? clip->name : "", .params = params};
  c.offset = offset;
  Record(std::move(c));
  // The view is replaced whole, so a restart also clears the paused flag and sets the one-shot
  // count back to 0.
  VoiceView& v = voices_[voice];
  v = VoiceView{clip ? clip->name : "", true, false, params, 0};
}

// The clip name, params and one-shot count stay in the view after a stop. A voice not seen before
// gets a default view here, as it does in Pause, Resume, PlayOneShot and SetParams.
void HeadlessAudioDevice::Stop(VoiceId voice) {
  Record({.kind = AudioCommand::Kind::Stop, .voice = voice});
  VoiceView& v = voices_[voice];
  v.playing = false;
  v.paused = false;
}

void HeadlessAudioDevice::Pause(VoiceId voice) {
  Record({.kind = AudioCommand::Kind::Pause, .voice = voice});
  // The playing flag is left alone, so a paused voice shows both flags set.
  voices_[voice].paused = true;
}

void HeadlessAudioDevice::Resume(VoiceId voice) {
  Record({.kind = AudioCommand::Kind::Resume, .voice = voice});
  voices_[voice].paused = false;
}

void HeadlessAudioDevice::PlayOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip,
                                      float volumeScale, const VoiceParams& params) {
  AudioCommand c{
      .kind = AudioCommand::Kind::OneShot, .voice = voice, .clip = clip ? clip->name : "", .params = params};
  c.volumeScale = volumeScale;
  Record(std::move(c));
  // The view's clip, params and playing flag describe the voice's own clip, so a one-shot changes
  // only the count.
  ++voices_[voice].oneShots;
}

void HeadlessAudioDevice::SetParams(VoiceId voice, const VoiceParams& params) {
  Record({.kind = AudioCommand::Kind::Params, .voice = voice, .params = params});
  voices_[voice].params = params;
}

// After this Voice returns null for the voice, unlike after Stop.
void HeadlessAudioDevice::Release(VoiceId voice) {
  Record({.kind = AudioCommand::Kind::Release, .voice = voice});
  voices_.erase(voice);
}

// Records only the values that differ from the last mix, except on the first call and the first
// one after DropAllVoices, which record all five.
void HeadlessAudioDevice::SetMix(const MixState& mix) {
  auto note = [&](const char* name, float before, float after) {
    if (mixSet_ && before == after) return;
    AudioCommand c{.kind = AudioCommand::Kind::Parameter, .parameter = name};
    c.value = after;
    Record(std::move(c));
  };
  note("mastervolume", mix_.volumeDb[0], mix.volumeDb[0]);
  note("musicvolume", mix_.volumeDb[1], mix.volumeDb[1]);
  note("sfxvolume", mix_.volumeDb[2], mix.volumeDb[2]);
  note("pitch", mix_.pitch, mix.pitch);
  note("reverb", mix_.reverbMillibels, mix.reverbMillibels);
  // Stored last, because the notes above compare against the previous mix.
  mix_ = mix;
  mixSet_ = true;
}

// At 40000 commands the oldest 20000 go before the new one is added, leaving 20001. Erasing in
// blocks moves the survivors once per 20000 commands, not on each call.
void HeadlessAudioDevice::Record(AudioCommand c) {
  if (commands_.size() >= 2 * kKeptCommands) {
    commands_.erase(commands_.begin(), commands_.begin() + static_cast<std::ptrdiff_t>(kKeptCommands));
    dropped_ += kKeptCommands;
  }
  commands_.push_back(std::move(c));
}

std::vector<std::string> HeadlessAudioDevice::Lines() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& c : commands_) out.push_back(c.Text());
  return out;
}

bool HeadlessAudioDevice::Contains(std::string_view text) const {
  return Count(text) > 0;
}

// Counts commands, not occurrences, and matches substrings: "play 3" also finds "play 30". Dropped
// commands are not searched.
std::size_t HeadlessAudioDevice::Count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& c : commands_) n += c.Text().find(text) != std::string::npos ? 1 : 0;
  return n;
}

// The pointer leads into a map node, so it outlives changes to other voices but not Release of
// this one or DropAllVoices.
const HeadlessAudioDevice::VoiceView* HeadlessAudioDevice::Voice(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

void HeadlessAudioDevice::DropAllVoices() {
  voices_.clear();
  // Makes the next SetMix record the full mix again, as a device that came back would need it.
  mixSet_ = false;
  ++epoch_;
}

}  // namespace platform
