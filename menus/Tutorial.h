// The first run's instructions: five items shown one after another on a fixed timetable, with
// the wipe, jump and pause buttons held back until the instructions reach them.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class GameManager;

class Tutorial : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> TiltAnimation;
  platform::Ref<platform::GameObject> tutorialText1;
  platform::Ref<platform::GameObject> tutorialText2;
  platform::Ref<platform::GameObject> tutorialText3;
  platform::Ref<platform::GameObject> wipeButton;
  platform::Ref<platform::GameObject> jumpButton;
  platform::Ref<platform::GameObject> haveFunText;
  platform::Ref<platform::GameObject> pauseButton;

  void OnActivated() override;
  void OnDeactivated() override;
  void OnGameEnded();

  void TiltInstructions();
  void CollectGreenBatteries();
  void AvoidMeteors();
  void HowToWipe();
  void HaveFunText();

  const char* TypeName() const override { return "Tutorial"; }

 private:
  // The manager subscribed to, so that leaving the scene does not look a new one up.
  platform::Ref<GameManager> manager_;
};
