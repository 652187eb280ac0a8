// The volume, the mix, the clicks and the run's speed followers.
#include "scenes/EndlessEffects.h"

#include <memory>
#include <string>

#include "cosmetics/PlayBGMusic.h"
#include "objects/PitchMatchSpeed.h"
#include "objects/Shake.h"
#include "objects/SlowMotionEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animator.h"
#include "platform/render/PostProcess.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "player/PauseMenu.h"
#include "run/GameManager.h"
#include "saved/ApplySettings.h"
#include "saved/ClickedButtonSound.h"
#include "saved/SoundManager.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;

// Every effect the scripts touch, with the flags they rely on: the bloom and the hue are
// changed by value only and must already count; the slow-motion three set their own flags.
void AddGlobalVolume(Engine& engine) {
  if (engine.Find("Global Volume") != nullptr) return;
  GameObject* o = engine.CreateObject("Global Volume");
  auto* volume = o->AddComponent<platform::PostProcessVolume>();
  platform::VolumeProfile& profile = *volume->profile;
  profile.Add<platform::Bloom>()->intensity.Override(1.0f);
  profile.Add<platform::ColorAdjustments>()->hueShift.Override(0.0f);
  profile.Add<platform::ChromaticAberration>();
  profile.Add<platform::LensDistortion>();
  profile.Add<platform::Vignette>()->smoothness.Override(0.45f);
  o->AddComponent<ApplySettings>();
}

// The scene's music source becomes the sound manager's object; a scene without one gets a
// source of its own, for the power-up's song.
GameObject* AddSoundManager(Engine& engine) {
  if (GameObject* tagged = engine.FindWithTag("SoundManager")) return tagged;
  GameObject* o = nullptr;
  if (auto* music = engine.FindObjectOfType<PlayBGMusic>()) o = music->gameObject;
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
void AddButtonClicks(Engine& engine) {
  GameObject* o = engine.CreateObject("ButtonSound");
  auto* click = o->AddComponent<ClickedButtonSound>(platform::AudioGroup::SFX);
  const GameObject* controls = engine.FindByPath("Canvas/RunInterface/Controls");
  for (const auto& object : engine.Objects()) {
    if (object->IsPendingRemoval() || (controls != nullptr && Under(object.get(), controls))) continue;
    for (platform::Button* button : object->GetComponents<platform::Button>()) {
      button->onClick.Subscribe<&ClickedButtonSound::PlaySound>(click);
    }
  }
}

GameObject* FindNamed(GameObject* root, const std::string& name) {
  if (root == nullptr || root->name == name) return root;
  for (GameObject* child : root->Children()) {
    if (GameObject* found = FindNamed(child, name)) return found;
  }
  return nullptr;
}

// A few frames of offsets around where the camera stands, then back to rest.
platform::AnimatorState ShakeState(const std::string& name, float amplitude) {
  platform::AnimatorState s;
  s.name = name;
  s.fps = 30.0f;
  s.loop = false;
  s.next = "still";
  const float a = amplitude;
  s.offsets = {{a, 0.4f * a},
               {-0.8f * a, -a},
               {0.6f * a, 0.7f * a},
               {-0.5f * a, -0.3f * a},
               {0.3f * a, -0.4f * a},
               {-0.15f * a, 0.2f * a},
               {0, 0}};
  return s;
}

void AddCameraShake(Engine& engine) {
  GameObject* cam = engine.FindWithTag("MainCamera");
  if (cam == nullptr) return;
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->name = "CameraShake";
  controller->defaultState = "still";
  platform::AnimatorState still;
  still.name = "still";
  controller->states.push_back(still);
  controller->states.push_back(ShakeState("shake", 0.35f));
  controller->states.push_back(ShakeState("lesser_shake", 0.15f));
  controller->anyState = {{"shake", "shake"}, {"lesser_shake", "lesser_shake"}};
  auto* animator = cam->AddComponent<platform::Animator>();
  animator->controller = controller;
  auto* s = cam->AddComponent<shake>();
  s->camAnim = animator;

  // A wipe bomb shakes the arena; a hit shakes it a little.
  if (GameObject* wipe = FindNamed(engine.FindByPath("Canvas/RunInterface/Controls"), "WipeButton")) {
    if (auto* button = wipe->GetComponent<platform::Button>()) button->onClick.Subscribe<&shake::CamShake>(s);
  }
  if (GameManager* manager = engine.FindObjectOfType<GameManager>())
    manager->TookDamage.Subscribe<&shake::LessCamShake>(s);
}

void FollowBloom(Engine& engine) {
  auto* menu = engine.FindObjectOfType<PauseMenu>();
  GameObject* volume = engine.Find("Global Volume");
  auto* apply = volume != nullptr ? volume->GetComponent<ApplySettings>() : nullptr;
  platform::Slider* slider = menu != nullptr ? menu->graphicsSlider.Get() : nullptr;
  if (slider != nullptr && apply != nullptr)
    slider->onValueChanged.Subscribe<&ApplySettings::SetTheBloom>(apply);
}

}  // namespace

void BuildSoundAndSettings(Engine& engine) {
  AddGlobalVolume(engine);
  AddSoundManager(engine);
  AddButtonClicks(engine);
}

void BuildEndlessEffects(Engine& engine) {
  BuildSoundAndSettings(engine);
  if (GameObject* sound = engine.FindWithTag("SoundManager")) {
    if (sound->GetComponent<PitchMatchSpeed>() == nullptr) sound->AddComponent<PitchMatchSpeed>();
  }
  engine.CreateObject("SlowMotionEffect")->AddComponent<SlowMotionEffect>();
  AddCameraShake(engine);
  FollowBloom(engine);
}

}  // namespace sparkbot
