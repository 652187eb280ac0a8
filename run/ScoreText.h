// The in-run score line, "Score: N", kept up to date with every change and gone when the run
// ends.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

class ScoreText : public platform::GameScript {
 public:
  platform::Ref<platform::Text> scoreText;

  void OnCreated() override;

  const char* TypeName() const override { return "ScoreText"; }

 private:
  void UpdateText();
  void OnGameEnded();
};
