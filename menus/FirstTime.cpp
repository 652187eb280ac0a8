// The first-run help screen and its way back to normal speed.
#include "menus/FirstTime.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "run/GameManager.h"

void FirstTime::OnFirstFrame() {
  // Someone who has finished a run before knows the game; until then every run opens with the
  // help, with or without a window.
  if (engine().prefs().ReadInt(saved::kDeaths, 0) != 0) return;
  platform::Time& t = engine().time;
  t.timeScale = 0.0f;
  GameManager::SetPhysicsStep(t);
  if (platform::GameObject* page = FirstTimeScreen.Get()) page->SetActive(true);
}

void FirstTime::Close() {
  for (auto* page : {&FirstTimeScreen, &FirstTimeScreenP2}) {
    if (platform::GameObject* o = page->Get()) o->SetActive(false);
  }
  engine().time.timeScale = 0.1f;
  BackToNormalSpeed();
}

void FirstTime::RemoveAnimation() {
  platform::GameObject* page = FirstTimeScreen.Get();
  if (page == nullptr) return;
  if (auto* animator = page->GetComponent<platform::Animator>()) engine().Remove(animator);
}

void FirstTime::BackToNormalSpeed() {
  // Like every ramp step, it tells the speed followers (music pitch, the slow-motion look), so
  // the first run does not keep the frozen game's look.
  if (GameManager* manager = GameManager::Instance()) manager->InvokeSpeedChanging();
  platform::Time& t = engine().time;
  // Summed in float, the ninth step lands just above 1 and is clamped to exactly 1.
  t.timeScale += kRampStep;
  GameManager::SetPhysicsStep(t);
  if (t.timeScale < 1.0f) {
    Schedule(&FirstTime::BackToNormalSpeed, kRampDelay);
  } else {
    t.timeScale = 1.0f;
    GameManager::SetPhysicsStep(t);
  }
}
