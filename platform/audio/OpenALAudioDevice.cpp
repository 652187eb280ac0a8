// The OpenAL Soft sound device. Every AL call stays in this file.
#include "platform/audio/OpenALAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Effect entry points, looked up at run time. They are used only once SetUpReverb has found all
// seven, which a non-zero effect and effectSlot stand for.
struct Efx {
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALEFFECTF Effectf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
};

// The loopback entry points are looked up on the null device, since one of them is what opens the
// device.
struct Loopback {
  LPALCLOOPBACKOPENDEVICESOFT Open = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT IsFormatSupported = nullptr;
  LPALCRENDERSAMPLESSOFT Render = nullptr;
  bool Load() {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    Open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    IsFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    Render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return Open != nullptr && IsFormatSupported != nullptr && Render != nullptr;
  }
};

}  // namespace

// A fixed pool of sources is shared by all voices. A voice holds at most one slot for its own
// clip, by index, and may own further slots for one-shots, found through their owner field. Sample
// data is uploaded once per clip object and shared by the slots that play it.
struct OpenALAudioDevice::Impl {
  struct Slot {  // one pooled AL source
    ALuint id = 0;
    bool busy = false;
    bool oneShot = false;
    VoiceId owner = 0;
    float volumeScale = 1.0f;
    std::uint64_t startedAt = 0;  // for stealing the oldest one-shot when the pool runs dry
    // Holding the clip keeps its entry in buffers from expiring, so SweepBuffers cannot delete a
    // buffer that a source still uses.
    std::shared_ptr<const AudioClip> clip;
  };
  struct Voice {
    VoiceParams params;
    int slot = -1;  // the slot of the voice's own clip
    bool paused = false;
  };
  struct Buffer {
    // Weak, so that the cache does not keep a clip in memory; its expiry is the sign that the
    // buffer can go.
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };

  OpenALOptions options;
  Loopback loopback;
  Efx efx;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool hasDisconnectCheck = false;
  bool hasDirectChannels = false;
  ALuint effect = 0;
  ALuint effectSlot = 0;
  std::vector<Slot> slots;
  std::unordered_map<VoiceId, Voice> voices;
  // Keyed by address, which a later clip can reuse, so BufferFor also checks the weak pointer.
  std::unordered_map<const AudioClip*, Buffer> buffers;
  MixState mix;
  // Raised when Update opens a device, not when the constructor does.
  std::uint64_t epoch = 0;
  std::uint64_t starts = 0;
  double sinceTry = 0.0;
  double retryInterval = 2.0;
  double sinceSweep = 0.0;
  int updatesBeforeOpen = 0;  // with openLater: the Updates still to pass before the first open
  bool everOpened = false;
  bool reportedNoDevice = false;
  bool reportedPoolFull = false;

  void Say(const std::string& line) {
    if (options.log != nullptr) options.log->Write("audio: " + line);
  }

  // AL calls act on whichever context is current, and a second device may have made its own
  // current, so methods call this before touching AL. False means there is no device.
  bool Current() {
    if (context == nullptr) return false;
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    return true;
  }

  // Opens the device, then its context, then the sources. Each failure leaves device and context
  // null, so Update can simply try again later.
  bool Open() {
    if (options.loopback) {
      if (!loopback.Load()) {
        Say("this OpenAL cannot render to memory (no ALC_SOFT_loopback)");
        return false;
      }
      device = loopback.Open(nullptr);
      if (device != nullptr && loopback.IsFormatSupported(device, options.loopbackRate, ALC_STEREO_SOFT,
                                                          ALC_FLOAT_SOFT) != ALC_TRUE) {
        alcCloseDevice(device);
        device = nullptr;
      }
    } else {
      device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
    }
    if (device == nullptr) return false;

    std::vector<ALCint> attrs;
    const bool hasEfx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    // One send per source is enough, because there is a single reverb slot.
    if (hasEfx) attrs.insert(attrs.end(), {ALC_MAX_AUXILIARY_SENDS, 1});
    if (options.loopback) {
      attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT, ALC_FREQUENCY, options.loopbackRate});
      // A test listens for plain stereo: no head-related filtering.
      if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE)
        attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
      // Nor a limiter: a measurement of the mix must see a sum above full scale, not a gain ride.
      if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE)
        attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    }
    // The attribute list ends with a zero.
    attrs.push_back(0);
    context = alcCreateContext(device, attrs.data());
    // A context must be destroyed before its device is closed, here as in Close.
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
      if (context != nullptr) alcDestroyContext(context);
      context = nullptr;
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    hasDisconnectCheck = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    // This query asks the current context, so it has to follow alcMakeContextCurrent.
    hasDirectChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    alDistanceModel(AL_NONE);  // a 2D game: every sound is heard at its own level
    alListenerf(AL_GAIN, 1.0f);
    // Reading the error also clears it, so the next check sees only errors of the calls after this
    // one.
    alGetError();

    // Must come before the sources are made, since each is wired to the effect slot as it is
    // created.
    if (hasEfx) SetUpReverb();

    slots.clear();
    // Sources are generated one at a time so that a device granting fewer than maxSources still
    // gives a smaller pool; only an empty pool counts as failure.
    for (int i = 0; i < options.maxSources; ++i) {
      ALuint id = 0;
      alGenSources(1, &id);
      if (alGetError() != AL_NO_ERROR) break;
      // Position relative to the listener and at its origin, so the listener's place has no
      // influence.
      alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
      alSourcef(id, AL_MAX_GAIN, 16.0f);  // the mix may lift a group above 0 dB
      if (effectSlot != 0)
        alSource3i(id, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(effectSlot), 0, AL_FILTER_NULL);
      alGetError();
      slots.push_back(Slot{id});
    }
    if (slots.empty()) {
      Close();
      return false;
    }
    ApplyReverb();
    return true;
  }

  // Ends with both the effect and its slot, or with both zero, in which case the device plays
  // without reverb and Open still succeeds.
  void SetUpReverb() {
#define SB_LOAD(field, name) efx.field = reinterpret_cast<decltype(efx.field)>(alGetProcAddress(name))
    SB_LOAD(GenEffects, "alGenEffects");
    SB_LOAD(DeleteEffects, "alDeleteEffects");
    SB_LOAD(Effecti, "alEffecti");
    SB_LOAD(Effectf, "alEffectf");
    SB_LOAD(GenSlots, "alGenAuxiliaryEffectSlots");
    SB_LOAD(DeleteSlots, "alDeleteAuxiliaryEffectSlots");
    SB_LOAD(Sloti, "alAuxiliaryEffectSloti");
#undef SB_LOAD
    if (!efx.GenEffects || !efx.DeleteEffects || !efx.Effecti || !efx.Effectf || !efx.GenSlots ||
        !efx.DeleteSlots || !efx.Sloti) {
      return;
    }
    efx.GenEffects(1, &effect);
    efx.GenSlots(1, &effectSlot);
    // One check covers both calls, so whichever object was made is deleted.
    if (alGetError() != AL_NO_ERROR) {
      if (effect != 0) efx.DeleteEffects(1, &effect);
      if (effectSlot != 0) efx.DeleteSlots(1, &effectSlot);
      effect = effectSlot = 0;
      return;
    }
    efx.Effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    // A small hall: enough tail to round the sounds off without washing the music out.
    efx.Effectf(effect, AL_REVERB_DECAY_TIME, 1.3f);
    efx.Effectf(effect, AL_REVERB_GAINHF, 0.6f);
    efx.Effectf(effect, AL_REVERB_DIFFUSION, 0.9f);
    if (alGetError() != AL_NO_ERROR) {
      efx.DeleteEffects(1, &effect);
      efx.DeleteSlots(1, &effectSlot);
      effect = effectSlot = 0;
    }
  }

  void ApplyReverb() {
    if (effect == 0 || !Current()) return;
    // Room level in millibels: -10000 is none, 0 the full reverb.
    float gain = std::clamp(std::pow(10.0f, mix.reverbMillibels / 2000.0f), 0.0f, 1.0f);
    // The formula never reaches zero: -2000 gives 0.1, but -10000 still gives 0.00001, so the
    // bottom of the range is silenced outright.
    if (mix.reverbMillibels <= -10000.0f) gain = 0.0f;
    efx.Effectf(effect, AL_REVERB_GAIN, gain);
    efx.Sloti(effectSlot, AL_EFFECTSLOT_EFFECT,
              static_cast<ALint>(effect));  // a slot copies the effect when set
    alGetError();
  }

  // Also run on a device that is not open, where it only clears the tables. The options, mix and
  // epoch are kept, so a reopened device starts with the same mix.
  void Close() {
    if (context != nullptr) {
      alcMakeContextCurrent(context);
      for (Slot& s : slots) {
        alSourceStop(s.id);
        // AL refuses to delete a buffer that is still attached to a source, so every source lets
        // go of its buffer before the buffers are deleted below.
        alSourcei(s.id, AL_BUFFER, 0);
        alDeleteSources(1, &s.id);
      }
      for (auto& [ptr, b] : buffers) alDeleteBuffers(1, &b.id);
      if (effectSlot != 0) efx.DeleteSlots(1, &effectSlot);
      if (effect != 0) efx.DeleteEffects(1, &effect);
      alGetError();
      // A context must not be current when it is destroyed.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device != nullptr) alcCloseDevice(device);
    slots.clear();
    buffers.clear();
    voices.clear();
    effect = effectSlot = 0;
    context = nullptr;
    device = nullptr;
  }

  // Drops everything after the device went away; the audio system starts it again on reopen.
  void Lose(const std::string& why) {
    Say(why + "; sound is off until a device can be opened again");
    Close();
    // A full reopenInterval passes before the first new try.
    sinceTry = 0.0;
    retryInterval = options.reopenInterval;
  }

  // Returns 0 for a clip that cannot be played, which Start takes as a reason to give up.
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      // An expired pointer locks to null, which never equals the clip asked for, so a match proves
      // the buffer was made from this very object.
      if (auto held = it->second.clip.lock(); held == clip) return it->second.id;
      // Another clip now lives at this address: the old buffer belongs to a clip that is gone.
      alDeleteBuffers(1, &it->second.id);
      buffers.erase(it);
    }
    if (clip->Frames() == 0 || clip->sampleRate <= 0 || (clip->channels != 1 && clip->channels != 2))
      return 0;
    std::vector<std::int16_t> pcm = clip->ToInt16();
    ALuint id = 0;
    alGenBuffers(1, &id);
    // AL copies the samples, so the converted vector may go when the method returns.
    alBufferData(id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      alGetError();
      Say("could not hand the clip " + clip->name + " to the device");
      return 0;
    }
    buffers[clip.get()] = Buffer{clip, id};
    return id;
  }

  // Deletes the buffers of clips nobody holds any more. Busy slots hold their clips, so no buffer
  // in use is affected.
  void SweepBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
    alGetError();
  }

  // Returns a source to the pool, and makes the voice forget the slot if it was playing its own
  // clip there.
  void FreeSlot(int index) {
    Slot& s = slots[index];
    alSourceStop(s.id);
    alSourcei(s.id, AL_BUFFER, 0);
    s.busy = false;
    s.clip.reset();
    // A voice's slot never refers to a one-shot. The index is compared too, so a voice that has
    // moved to another slot keeps it.
    if (!s.oneShot) {
      auto it = voices.find(s.owner);
      if (it != voices.end() && it->second.slot == index) it->second.slot = -1;
    }
  }

  // Tries an idle slot, then one whose sound has ended, then the oldest one-shot. A voice's own
  // clip is never cut off to make room. The slot comes back not busy; Start claims it.
  int TakeSlot() {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
      if (!slots[i].busy) return i;
    }
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
      ALint state = 0;
      alGetSourcei(slots[i].id, AL_SOURCE_STATE, &state);
      // Between Updates a finished source is still marked busy, so its real state is asked. Paused
      // sources report another state and are kept.
      if (state == AL_STOPPED) {
        FreeSlot(i);
        return i;
      }
    }
    int oldest = -1;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
      // With one-shots started as 12, 7 and 9, the one numbered 7 is taken.
      if (slots[i].oneShot && (oldest < 0 || slots[i].startedAt < slots[oldest].startedAt)) oldest = i;
    }
    if (oldest >= 0) {
      FreeSlot(oldest);
      return oldest;
    }
    // Said once in the device's lifetime, so a busy scene does not fill the log.
    if (!reportedPoolFull) {
      Say("more sounds at once than the " + std::to_string(slots.size()) +
          " the device plays; new ones are dropped");
      reportedPoolFull = true;
    }
    return -1;
  }

  void ApplyParams(const Slot& s, const VoiceParams& p) {
    // Only the voice's volume is limited to 1; the other factors may lift the product. Volume 0.5,
    // scale 0.8 and a group gain of 0.5 give 0.2.
    float gain = std::clamp(p.volume, 0.0f, 1.0f) * s.volumeScale * mix.Gain(p.group);
    float pitch = std::max(p.pitch * mix.pitch, 0.0f);
    alSourcef(s.id, AL_GAIN, gain);
    // AL rejects a pitch of zero, so a stopped pitch becomes a very slow one.
    alSourcef(s.id, AL_PITCH, std::max(pitch, 0.001f));
  }

  // Returns the slot index, or -1 when nothing was started. It does not free a slot the voice
  // already has; Play does that first.
  int Start(VoiceId owner, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p, bool oneShot,
            float volumeScale, double offset) {
    if (!clip || !Current()) return -1;
    // The buffer comes before the slot, so a clip that cannot be played does not cost a running
    // one-shot its source.
    ALuint buffer = BufferFor(clip);
    if (buffer == 0) return -1;
    int index = TakeSlot();
    if (index < 0) return -1;
    Slot& s = slots[index];
    s.busy = true;
    s.oneShot = oneShot;
    s.owner = owner;
    s.volumeScale = volumeScale;
    s.clip = clip;
    s.startedAt = ++starts;
    alSourcei(s.id, AL_BUFFER, static_cast<ALint>(buffer));
    // A one-shot never loops, whatever its params say, since no voice slot would point to it.
    alSourcei(s.id, AL_LOOPING, !oneShot && p.loop ? AL_TRUE : AL_FALSE);
    // Set for mono as well, because the source may have last played a stereo clip and keeps its
    // settings.
    if (hasDirectChannels) alSourcei(s.id, AL_DIRECT_CHANNELS_SOFT, clip->channels == 2 ? AL_TRUE : AL_FALSE);
    ApplyParams(s, p);
    if (offset > 0.0) alSourcef(s.id, AL_SEC_OFFSET, static_cast<ALfloat>(std::min(offset, clip->Length())));
    alSourcePlay(s.id);
    alGetError();
    return index;
  }

  // Walks the pool by index, whose size stays fixed while the device is open, so the callback may
  // free the slot it is given.
  template <class F>
  void ForVoiceSlots(VoiceId voice, F&& f) {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
      if (slots[i].busy && slots[i].owner == voice) f(i);
    }
  }
};

OpenALAudioDevice::OpenALAudioDevice(OpenALOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->options.maxSources = std::clamp(impl_->options.maxSources, 4, 255);
  // Kept above zero because Update doubles the wait after a failed try, and doubling zero would
  // mean a try on every Update.
  impl_->options.reopenInterval = std::max(impl_->options.reopenInterval, 0.001);
  impl_->retryInterval = impl_->options.reopenInterval;
  if (impl_->options.openLater) {
    impl_->updatesBeforeOpen = 2;
  } else if (impl_->Open()) {
    impl_->everOpened = true;
  } else {
    impl_->Say("no sound device could be opened; sound is off until one appears");
    impl_->reportedNoDevice = true;
  }
}

OpenALAudioDevice::~OpenALAudioDevice() {
  impl_->Close();
}

// Only looks up the entry points; no device is opened.
bool OpenALAudioDevice::LoopbackAvailable() {
  Loopback l;
  return l.Load();
}

void OpenALAudioDevice::Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip,
                             const VoiceParams& params, double offset) {
  Impl& m = *impl_;
  Impl::Voice& v = m.voices[voice];
  v.params = params;
  v.paused = false;
  if (!m.Current()) return;
  // Freed first, so a restart cuts off the voice's earlier clip instead of playing over it. Its
  // one-shots go on.
  if (v.slot >= 0) m.FreeSlot(v.slot);
  // Stays -1 when the clip could not be started.
  v.slot = m.Start(voice, clip, params, false, 1.0f, offset);
}

// Ends the voice's one-shots too. An unknown voice is looked up without creating an entry.
void OpenALAudioDevice::Stop(VoiceId voice) {
  Impl& m = *impl_;
  if (auto it = m.voices.find(voice); it != m.voices.end()) it->second.paused = false;
  if (!m.Current()) return;
  m.ForVoiceSlots(voice, [&](int i) { m.FreeSlot(i); });
}

void OpenALAudioDevice::Pause(VoiceId voice) {
  Impl& m = *impl_;
  m.voices[voice].paused = true;
  if (!m.Current()) return;
  m.ForVoiceSlots(voice, [&](int i) {
    ALint state = 0;
    alGetSourcei(m.slots[i].id, AL_SOURCE_STATE, &state);
    // Sources that have ended stay stopped, so Update can collect them.
    if (state == AL_PLAYING) alSourcePause(m.slots[i].id);
  });
}

void OpenALAudioDevice::Resume(VoiceId voice) {
  Impl& m = *impl_;
  m.voices[voice].paused = false;
  if (!m.Current()) return;
  m.ForVoiceSlots(voice, [&](int i) {
    ALint state = 0;
    alGetSourcei(m.slots[i].id, AL_SOURCE_STATE, &state);
    // Playing a stopped source would start it again from the beginning, so only paused ones are
    // touched.
    if (state == AL_PAUSED) alSourcePlay(m.slots[i].id);
  });
}

void OpenALAudioDevice::PlayOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip,
                                    float volumeScale, const VoiceParams& params) {
  Impl& m = *impl_;
  m.voices[voice].params = params;
  // The slot index is not stored in the voice, so one-shots can overlap and a later Play leaves
  // them running. A negative scale counts as silence.
  m.Start(voice, clip, params, true, std::max(volumeScale, 0.0f), 0.0);
}

void OpenALAudioDevice::SetParams(VoiceId voice, const VoiceParams& params) {
  Impl& m = *impl_;
  Impl::Voice& v = m.voices[voice];
  v.params = params;
  if (!m.Current()) return;
  m.ForVoiceSlots(voice, [&](int i) {
    // Each slot keeps its own volumeScale, so a one-shot's loudness relative to the voice survives
    // the change.
    m.ApplyParams(m.slots[i], params);
    if (!m.slots[i].oneShot) alSourcei(m.slots[i].id, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
  });
}

void OpenALAudioDevice::Release(VoiceId voice) {
  Impl& m = *impl_;
  // Slots are freed while the voice still exists, because FreeSlot looks it up.
  if (m.Current()) m.ForVoiceSlots(voice, [&](int i) { m.FreeSlot(i); });
  m.voices.erase(voice);
}

void OpenALAudioDevice::SetMix(const MixState& mix) {
  Impl& m = *impl_;
  // Compared before the stored mix is overwritten.
  bool reverbChanged = mix.reverbMillibels != m.mix.reverbMillibels;
  m.mix = mix;
  if (!m.Current()) return;
  for (Impl::Slot& s : m.slots) {
    // An idle slot needs nothing now; Start applies the mix when it is used.
    if (!s.busy) continue;
    auto it = m.voices.find(s.owner);
    if (it != m.voices.end()) m.ApplyParams(s, it->second.params);
  }
  if (reverbChanged) m.ApplyReverb();
}

// Does one of three jobs: counts down to a delayed first open, retries while there is no device,
// or checks the open device and collects what has finished.
void OpenALAudioDevice::Update(double realDelta) {
  Impl& m = *impl_;
  if (m.updatesBeforeOpen > 0) {
    // The first Update comes at the end of the first frame, before it is shown; the second
    // one comes after.
    if (--m.updatesBeforeOpen > 0) return;
    if (m.Open()) {
      m.everOpened = true;
      ++m.epoch;  // the audio system starts what was asked to play before the device was open
      m.ApplyReverb();
    } else {
      m.Say("no sound device could be opened; sound is off until one appears");
      m.reportedNoDevice = true;
    }
    return;
  }
  if (m.context == nullptr) {
    m.sinceTry += realDelta;
    // With a reopenInterval of 2 and no device, the waits are 2, 4, 8, 16, 30 and then 30 seconds
    // again.
    if (m.sinceTry < m.retryInterval) return;
    m.sinceTry = 0.0;
    if (!m.Open()) {
      // A machine without sound stays without it for a while; each failed try makes the
      // sound library complain on stderr, so the tries thin out to one every half minute.
      m.retryInterval = std::min(m.retryInterval * 2.0, std::max(30.0, m.options.reopenInterval));
      return;
    }
    m.retryInterval = m.options.reopenInterval;
    m.Say(m.everOpened ? "a sound device is back; sound is on again"
                       : "a sound device appeared; sound is on");
    m.everOpened = true;
    ++m.epoch;  // the audio system starts again what should be playing
    m.ApplyReverb();
    return;
  }
  // A loopback device has no hardware to lose.
  if (m.hasDisconnectCheck && !m.options.loopback) {
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(m.device, ALC_CONNECTED, 1, &connected);
    if (connected != ALC_TRUE) {
      m.Lose("the sound device was lost");
      return;
    }
  }
  m.Current();
  // One-shots and clips that ran out give their sources back to the pool.
  for (int i = 0; i < static_cast<int>(m.slots.size()); ++i) {
    if (!m.slots[i].busy) continue;
    ALint state = 0;
    alGetSourcei(m.slots[i].id, AL_SOURCE_STATE, &state);
    // A looping source never reaches this state; it is freed by Stop, Release or a new Play.
    if (state == AL_STOPPED) m.FreeSlot(i);
  }
  m.sinceSweep += realDelta;
  // Buffers are swept only every five seconds, so those of dropped clips linger for a while.
  if (m.sinceSweep >= 5.0) {
    m.sinceSweep = 0.0;
    m.SweepBuffers();
  }
}

std::uint64_t OpenALAudioDevice::Epoch() const {
  return impl_->epoch;
}

bool OpenALAudioDevice::IsOpen() const {
  return impl_->context != nullptr;
}

// The slot is non-zero only when every step of SetUpReverb succeeded.
bool OpenALAudioDevice::HasReverb() const {
  return impl_->effectSlot != 0;
}

// The buffer must hold two floats per frame, left and right interleaved. Without an open loopback
// device it is filled with silence, so MixRecorder's file keeps its length.
bool OpenALAudioDevice::Render(float* out, int frames) {
  Impl& m = *impl_;
  if (!m.options.loopback || m.device == nullptr || frames <= 0) {
    if (frames > 0) std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
    return false;
  }
  m.Current();
  // A loopback device moves forward only by rendering, so sounds progress by exactly these frames.
  m.loopback.Render(m.device, out, frames);
  return true;
}

// Takes the same path as a real loss, so later Updates reopen the device and raise the epoch.
void OpenALAudioDevice::SimulateDisconnect() {
  impl_->Lose("the sound device was lost");
}

}  // namespace platform
