// The highscore line, "Highscore:N" from the stored best score; inside a run it follows a new
// best as soon as it is stored.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

class Highscore : public platform::GameScript {
 public:
  platform::Ref<platform::Text> text;
  // Outside a run the line only shows the stored value and never asks for a run's manager.
  bool InGame = true;

  void OnActivated() override;

  // The stored best written as a float in its shortest form: 12 stays "12", 12.5 is "12.5".
  static std::string FormatScore(float score);

  const char* TypeName() const override { return "Highscore"; }

 private:
  void ChangeText();
  void Instance_SetTheHighscore();
};
