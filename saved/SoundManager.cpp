// The scene's sound mix and the stored levels it starts with.
#include "saved/SoundManager.h"

#include "keys/Keys.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"

void SoundManager::OnCreated() {
  if (audioMixer == nullptr) audioMixer = engine().Service<platform::AudioMixer>();
}

void SoundManager::OnFirstFrame() {
  Set("reverb", kReverbRoom);
  // The two defaults differ from the settings page's on purpose: a fresh store starts loud.
  auto& prefs = engine().prefs();
  SetMusicVolume(prefs.ReadFloat(saved::kMusicVolume, 0.6f));
  SetSFXVolume(prefs.ReadFloat(saved::kSFXVolume, 1.0f));
  ChangePitch(1.0f);
}

void SoundManager::SetMusicVolume(float volume) {
  Set("musicvolume", saved::StoredVolume(volume));
}

void SoundManager::SetSFXVolume(float volume) {
  Set("sfxvolume", saved::StoredVolume(volume));
}

void SoundManager::ChangePitch(float pitch) {
  Set("pitch", pitch);
}

void SoundManager::Set(const char* parameter, float value) {
  // The mix refuses a value that is not a number with its own log line and keeps the old one.
  if (audioMixer != nullptr) audioMixer->SetFloat(parameter, value);
}
