// The endless mode's start button: loads "Endless".
#pragma once

#include "platform/core/GameScript.h"

class PlayEndless : public platform::GameScript {
 public:
  void Play();
};
