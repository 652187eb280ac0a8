// On the death screen: pays the run's coins (a tenth of the score) and shows the sentence
// "You got 25 points and 2 coins!", rebuilt every 5 seconds so a later reward shows too.
#pragma once

#include <string>

#include "platform/core/GameScript.h"

class DeathScoreShower : public platform::GameScript {
 private:
  std::string coins;
  std::string points;

 public:
  int earnedCoins = 0;

  void OnActivated() override;
  void ChangeText();

  const char* TypeName() const override { return "DeathScoreShower"; }
};
