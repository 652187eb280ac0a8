// The sound mix of a scene: applies the stored music and effects levels, the reverb and the
// pitch when the scene starts, and takes the settings sliders' moves. Sits on the object tagged
// "SoundManager", beside the music source and its pitch follower.
#pragma once

#include "platform/core/GameScript.h"

namespace platform {
class AudioMixer;
}

class SoundManager : public platform::GameScript {
 public:
  // The mix the game sets by name; the engine's own when left empty.
  platform::AudioMixer* audioMixer = nullptr;

  static constexpr float kReverbRoom = -1050.0f;  // millibels

  void SetMusicVolume(float volume);
  void SetSFXVolume(float volume);
  void ChangePitch(float pitch);

  void OnCreated() override;
  void OnFirstFrame() override;
  const char* TypeName() const override { return "SoundManager"; }

 private:
  void Set(const char* parameter, float value);
};
