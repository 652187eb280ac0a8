// The volume, the mix, the clicks and the run's speed followers.
#include "scenes/endless/EndlessEffects.h"

#include <memory>
#include <string>

#include "objects/CatchBurst.h"
#include "objects/PitchMatchSpeed.h"
#include "objects/Shake.h"
#include "objects/SlowMotionEffect.h"
#include "objects/SoundEffects.h"
#include "platform/render/Animator.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "player/PauseMenu.h"
#include "run/GameManager.h"
#include "saved/ApplySettings.h"
#include "scenes/kit/SceneParts.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;

// Seven frames of offsets around where the camera stands at 30 fps, about a quarter of a second,
// then back to rest.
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

void AddCameraShake(GameObject* cam, platform::Button* wipe, GameManager* manager) {
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->name = "CameraShake";
  controller->defaultState = "still";
  platform::AnimatorState still;
  still.name = "still";
  controller->states.push_back(still);
  controller->states.push_back(ShakeState("shake", 0.35f));
  // A hit moves the view by about a seventieth of its height: felt, and over before the next
  // thing falls.
  controller->states.push_back(ShakeState("lesser_shake", 0.3f));
  controller->anyState = {{"shake", "shake"}, {"lesser_shake", "lesser_shake"}};
  auto* animator = cam->AddComponent<platform::Animator>();
  animator->controller = controller;
  auto* s = cam->AddComponent<shake>();
  s->camAnim = animator;

  // A wipe bomb shakes the arena; a hit shakes it a little less.
  wipe->onClick.Subscribe<&shake::CamShake>(s);
  manager->TookDamage.Subscribe<&shake::LessCamShake>(s);
}

}  // namespace

void BuildEndlessEffects(Engine& engine, const RunPlayer& player, const RunMenus& menus, GameObject* camera,
                         GameManager* manager) {
  const SceneSettings settings = BuildSoundAndSettings(engine, player.music, player.controls);
  settings.sound->AddComponent<PitchMatchSpeed>();
  engine.CreateObject("SlowMotionEffect")->AddComponent<SlowMotionEffect>();
  engine.CreateObject("SoundEffects")->AddComponent<SoundEffects>();
  engine.CreateObject("CatchBurst")->AddComponent<CatchBurst>();
  AddCameraShake(camera, player.wipe, manager);
  menus.pauseMenu->graphicsSlider.Get()->onValueChanged.Subscribe<&ApplySettings::SetTheBloom>(
      settings.graphics);
}

}  // namespace sparkbot
