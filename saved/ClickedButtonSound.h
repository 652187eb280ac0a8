// The click of the interface's buttons: a sound source of its own, made at the first frame and
// routed to a group of the mix, that plays "ButtonClick" once per click; quick clicks overlap.
#pragma once

#include "platform/audio/AudioMixer.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
}

class ClickedButtonSound : public platform::GameScript {
 public:
  explicit ClickedButtonSound(platform::AudioGroup group = platform::AudioGroup::SFX) : audioMixer(group) {}

  void PlaySound();
  platform::AudioSource* Source() const { return audioSource.Get(); }

  void OnFirstFrame() override;
  const char* TypeName() const override { return "ClickedButtonSound"; }

 private:
  platform::Ref<platform::AudioSource> audioSource;
  platform::AudioGroup audioMixer;
};
