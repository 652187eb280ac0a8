// The first-run help screen and its way back to normal speed.
#include "menus/FirstTime.h"

#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "run/GameManager.h"
#include "saved/Keys.h"

bool FirstTime::CanShow() {
  return showWithoutWindow ||
         dynamic_cast<platform::HeadlessScreen*>(&platform::engine().screen()) == nullptr;
}

void FirstTime::OnFirstFrame() {
  platform::Engine& e = engine();
  auto& prefs = e.prefs();
  // Someone who has finished a run before knows the game.
  if (prefs.ReadInt(saved::kDeaths, 0) != 0) return;
  // The manager has already marked the tutorial as played for this run, so the run's own flag
  // says whether this is the player's first; a stored 0 covers a first run with other controls.
  GameManager* manager = GameManager::Instance();
  const bool firstRun =
      (manager != nullptr && manager->tutorial) || prefs.ReadInt(saved::kHasPlayedTutorial, 0) == 0;
  if (!firstRun) return;
  if (!CanShow()) return;

  e.time.timeScale = 0.0f;
  e.time.fixedDeltaTime = 0.0f;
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
  t.fixedDeltaTime = t.timeScale * GameManager::kPhysicsStepAtScale1;
  if (t.timeScale < 1.0f) {
    Schedule(&FirstTime::BackToNormalSpeed, kRampDelay);
  } else {
    t.timeScale = 1.0f;
    t.fixedDeltaTime = GameManager::kPhysicsStepAtScale1;
  }
}
