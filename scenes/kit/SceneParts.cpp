// The volume, the mix and the clicks.
#include "scenes/kit/SceneParts.h"

#include <string>

#include "cosmetics/PlayBGMusic.h"
#include "cosmetics/PlayBRoll.h"
#include "cosmetics/PlayEnvironmentEffect.h"
#include "cosmetics/SwitchToExtraSprite.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "platform/render/Video.h"
#include "platform/ui/Selectable.h"
#include "player/CameraScript.h"
#include "saved/ClickedButtonSound.h"
#include "saved/SoundManager.h"
#include "saved/SoundMute.h"
#include "scenes/kit/LanguageChoice.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;

// Every effect the scripts touch, with the flags they rely on: the bloom and the hue are
// changed by value only and must already count; the slow-motion three set their own flags.
ApplySettings* AddGlobalVolume(Engine& engine) {
  GameObject* o = engine.CreateObject("Global Volume");
  auto* volume = o->AddComponent<platform::PostProcessVolume>();
  // A reference, so the effects are added to the volume's own profile and not to a copy.
  platform::VolumeProfile& profile = *volume->profile;
  profile.Add<platform::Bloom>()->intensity.Override(1.0f);
  profile.Add<platform::ColorAdjustments>()->hueShift.Override(0.0f);
  profile.Add<platform::ChromaticAberration>();
  profile.Add<platform::LensDistortion>();
  profile.Add<platform::Vignette>()->smoothness.Override(0.45f);
  // Sits on the volume's object; BuildSoundAndSettings passes it on as the graphics part of its
  // result.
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
    // Looping but silent at the start: it sounds only when something plays it.
    source->playOnAwake = false;
    source->outputAudioMixerGroup = platform::AudioGroup::Music;
  }
  // Done for both cases, so the object carries the tag whether it came from the scene or was made
  // here.
  o->tag = "SoundManager";
  o->AddComponent<SoundManager>();
  o->AddComponent<SoundMute>();
  return o;
}

// Climbs from `o` to the root. An object counts as under itself, so a button directly on
// `ancestor` is found too.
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
  // Only the buttons that exist now are reached; one created later stays silent. The pages
  // therefore have to be built before this runs.
  for (const auto& object : engine.Objects()) {
    // Objects about to be removed are passed over, and `quiet` shuts out its whole subtree,
    // however deep a button lies. A null `quiet` shuts out none.
    if (object->IsPendingRemoval() || (quiet != nullptr && Under(object.get(), quiet))) continue;
    for (platform::Button* button : object->GetComponents<platform::Button>()) {
      // All the buttons share the one ClickedButtonSound made above.
      button->onClick.Subscribe<&ClickedButtonSound::PlaySound>(click);
    }
  }
}

}  // namespace

GameObject* AddMainCamera(Engine& engine, platform::SpriteRenderer* backdrop) {
  GameObject* cam = engine.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<platform::Camera>();
  camera->orthographicSize = 10.0f;
  camera->backgroundColor = {0.04f, 0.04f, 0.1f, 1.0f};
  // The script holds on to the backdrop's renderer, so the backdrop has to be built before the
  // camera.
  cam->AddComponent<CameraScript>()->arena = backdrop;
  return cam;
}

// Builds the picture, the video, three pieces of scenery, the music and the ambient sound, and
// hands the same `backgrounds` catalogue to the script on each, so that they all draw on one
// source. The music object is returned because BuildSoundAndSettings can take it as its `music`
// and make it the sound manager.
Backdrop AddBackdrop(Engine& engine, CosmeticManager* backgrounds) {
  // Behind the arena, whose floor and walls sit at 0 and up; scenery 1, 2, 3 at -90, -89, -88.
  constexpr int kBackdropOrder = -100;
  constexpr int kSceneryOrder = -90;
  GameObject* backdrop = engine.CreateObject("Backdrop");
  auto* renderer = backdrop->AddComponent<platform::SpriteRenderer>();
  renderer->SetSprite("bg_backdrop");
  renderer->sortingOrder = kBackdropOrder;
  auto* video = backdrop->AddComponent<platform::VideoPlayer>();
  video->isLooping = true;
  video->SetClip(engine.resources.Load<platform::VideoClip>("bg_video"));
  backdrop->AddComponent<PlayBRoll>()->SetCatalogue(backgrounds);

  using namespace Assets::Scripts::Cosmetics;
  // Name and sorting order follow from `i`, but each piece has a script type of its own, which a
  // number cannot select at run time; hence the three tests.
  for (int i = 1; i <= 3; ++i) {
    GameObject* scenery = engine.CreateObject("Scenery" + std::to_string(i));
    scenery->AddComponent<platform::SpriteRenderer>()->sortingOrder = kSceneryOrder + i - 1;
    if (i == 1) scenery->AddComponent<SwitchToExtraSprite1>()->SetCatalogue(backgrounds, "Background");
    if (i == 2) scenery->AddComponent<SwitchToExtraSprite2>()->SetCatalogue(backgrounds, "Background");
    if (i == 3) scenery->AddComponent<SwitchToExtraSprite3>()->SetCatalogue(backgrounds, "Background");
  }

  // Both sounds are set up alike and differ only in name and mixer group. Neither plays by itself;
  // the script added to it afterwards gets the catalogue.
  auto sound = [&](const char* name, platform::AudioGroup group) {
    GameObject* o = engine.CreateObject(name);
    auto* source = o->AddComponent<platform::AudioSource>();
    source->loop = true;
    source->playOnAwake = false;
    source->outputAudioMixerGroup = group;
    return o;
  };
  GameObject* music = sound("BackgroundMusic", platform::AudioGroup::Music);
  music->AddComponent<PlayBGMusic>()->SetCatalogue(backgrounds);
  // In the SFX group, so the ambient sound is mixed with the effects and not with the music.
  sound("AmbientSound", platform::AudioGroup::SFX)
      ->AddComponent<PlayEnvironmentEffect>()
      ->SetCatalogue(backgrounds);
  return {renderer, music};
}

// `tag` serves as both the object's name and its tag, while `type` goes to the manager as the kind
// of cosmetic it holds.
CosmeticManager* AddCatalogue(Engine& engine, GameObject* parent, const std::string& type,
                              const std::string& tag) {
  GameObject* o = engine.CreateObject(tag, parent);
  o->tag = tag;
  auto* m = o->AddComponent<CosmeticManager>();
  m->typeOfCosmetic = type;
  return m;
}

// Call it once the scene's pages stand, since the clicks are added only to buttons already there.
// With a null `music` the sound manager gets an object of its own, and the result's second part is
// whichever object carries it.
SceneSettings BuildSoundAndSettings(Engine& engine, GameObject* music, const GameObject* quiet) {
  ApplySettings* graphics = AddGlobalVolume(engine);
  // Run for each scene built this way, so its texts come up in the stored language.
  ui::ApplyLanguage(engine, "");
  GameObject* sound = AddSoundManager(engine, music);
  AddButtonClicks(engine, quiet);
  return {graphics, sound};
}

}  // namespace sparkbot
