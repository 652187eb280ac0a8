// One "ButtonClick" per click.
#include "saved/ClickedButtonSound.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

void ClickedButtonSound::OnFirstFrame() {
  auto* source = gameObject->AddComponent<platform::AudioSource>();
  source->playOnAwake = false;
  source->outputAudioMixerGroup = audioMixer;
  audioSource = source;
}

void ClickedButtonSound::PlaySound() {
  platform::AudioSource* source = audioSource.Get();
  if (source == nullptr) return;  // a click before the first frame has nothing to play on
  // The store keeps the clip once rendered, so every click after the first costs a lookup.
  auto clip = engine().resources.Load<platform::AudioClip>("ButtonClick");
  if (!clip) {
    engine().log.Write("The button click sound \"ButtonClick\" is missing; the click is silent");
    return;
  }
  source->PlayOneShot(clip);
}
