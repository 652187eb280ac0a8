// The volume, the mix and the clicks.
#include "scenes/kit/SceneParts.h"

#include "platform/audio/AudioSource.h"
#include "platform/render/PostProcess.h"
#include "platform/ui/Selectable.h"
#include "saved/ClickedButtonSound.h"
#include "saved/SoundManager.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;

// Every effect the scripts touch, with the flags they rely on: the bloom and the hue are
// changed by value only and must already count; the slow-motion three set their own flags.
ApplySettings* AddGlobalVolume(Engine& engine) {
  GameObject* o = engine.CreateObject("Global Volume");
  auto* volume = o->AddComponent<platform::PostProcessVolume>();
  platform::VolumeProfile& profile = *volume->profile;
  profile.Add<platform::Bloom>()->intensity.Override(1.0f);
  profile.Add<platform::ColorAdjustments>()->hueShift.Override(0.0f);
  profile.Add<platform::ChromaticAberration>();
  profile.Add<platform::LensDistortion>();
  profile.Add<platform::Vignette>()->smoothness.Override(0.45f);
  return o->AddComponent<ApplySettings>();
}

// The scene's music source becomes the sound manager's object; a scene without one gets a
// source of its own, for the power-up's song.
GameObject* AddSoundManager(Engine& engine, GameObject* music) {
  GameObject* o = music;
  if (o == nullptr) {
    o = engine.CreateObject("SoundManager");
    auto* source = o->AddComponent<platform::AudioSource>();
    source->loop = true;
    source->playOnAwake = false;
    source->outputAudioMixerGroup = platform::AudioGroup::Music;
  }
  o->tag = "SoundManager";
  o->AddComponent<SoundManager>();
  return o;
}

bool Under(const GameObject* o, const GameObject* ancestor) {
  for (; o != nullptr; o = o->Parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

// Menu buttons click; the run's on-screen jump and wipe buttons, pressed all game long, do not.
void AddButtonClicks(Engine& engine, const GameObject* quiet) {
  GameObject* o = engine.CreateObject("ButtonSound");
  auto* click = o->AddComponent<ClickedButtonSound>(platform::AudioGroup::SFX);
  for (const auto& object : engine.Objects()) {
    if (object->IsPendingRemoval() || (quiet != nullptr && Under(object.get(), quiet))) continue;
    for (platform::Button* button : object->GetComponents<platform::Button>()) {
      button->onClick.Subscribe<&ClickedButtonSound::PlaySound>(click);
    }
  }
}

}  // namespace

CosmeticManager* AddCatalogue(Engine& engine, GameObject* parent, const std::string& type,
                              const std::string& tag) {
  GameObject* o = engine.CreateObject(tag, parent);
  o->tag = tag;
  auto* m = o->AddComponent<CosmeticManager>();
  m->typeOfCosmetic = type;
  return m;
}

SceneSettings BuildSoundAndSettings(Engine& engine, GameObject* music, const GameObject* quiet) {
  ApplySettings* graphics = AddGlobalVolume(engine);
  GameObject* sound = AddSoundManager(engine, music);
  AddButtonClicks(engine, quiet);
  return {graphics, sound};
}

}  // namespace sparkbot
