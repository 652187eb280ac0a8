// At the end of a run (its object becomes active with the death screen): uploads a score that
// ties or beats the stored highscore under the stored name, then stores it as the record; and
// sends a record an earlier upload could not get to the table, unless this run's upload takes its
// place.
#pragma once

#include "highscores/Highscores.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class UploadNewHighscore : public platform::GameScript {
 public:
  void OnActivated() override;
  const char* TypeName() const override { return "UploadNewHighscore"; }

 private:
  platform::Ref<Highscores> highscores;
};
