// The first run's timed instructions.
#include "menus/Tutorial.h"

#include "platform/ui/Pages.h"
#include "run/GameManager.h"

using platform::Show;

void Tutorial::OnActivated() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr || !manager->tutorial) return;
  // Each step schedules the next, so the delays add up: the tilt animation at 1 s, the three texts
  // at 4, 11 and 17 s, the last item at 25 s.
  Schedule(&Tutorial::TiltInstructions, 1.0f);
  Show(wipeButton, false);
  Show(jumpButton, false);
  Show(pauseButton, false);
  // A set manager_ means already subscribed, so a repeated activation does not subscribe twice.
  if (manager_.Get() == nullptr) {
    manager->GameEnded.Subscribe<&Tutorial::OnGameEnded>(this);
    manager_ = manager;
  }
}

void Tutorial::OnDeactivated() {
  if (GameManager* manager = manager_.Get()) manager->GameEnded.Unsubscribe<&Tutorial::OnGameEnded>(this);
  // Emptied so that the next activation can subscribe again.
  manager_ = nullptr;
}

void Tutorial::OnGameEnded() {
  for (auto* item : {&TiltAnimation, &tutorialText1, &tutorialText2, &tutorialText3, &haveFunText})
    Show(*item, false);
}

void Tutorial::TiltInstructions() {
  Show(TiltAnimation, true);
  Schedule(&Tutorial::CollectGreenBatteries, 3.0f);
}

void Tutorial::CollectGreenBatteries() {
  Show(tutorialText1, true);
  Schedule(&Tutorial::AvoidMeteors, 7.0f);
}

void Tutorial::AvoidMeteors() {
  Show(tutorialText2, true);
  Schedule(&Tutorial::HowToWipe, 6.0f);
}

void Tutorial::HowToWipe() {
  Show(tutorialText3, true);
  // Back with its own instruction, 8 s before the other two buttons.
  Show(wipeButton, true);
  Schedule(&Tutorial::HaveFunText, 8.0f);
}

void Tutorial::HaveFunText() {
  Show(haveFunText, true);
  Show(jumpButton, true);
  Show(pauseButton, true);
  // Cleared at the last step; while it stays false, OnActivated returns before hiding the buttons.
  if (GameManager* manager = GameManager::Instance()) manager->tutorial = false;
}
