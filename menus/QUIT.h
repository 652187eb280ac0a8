// A button's way back to the main menu from another scene.
#pragma once

#include "platform/core/GameScript.h"

class QUIT : public platform::GameScript {
 public:
  void Quit();
  const char* TypeName() const override { return "QUIT"; }
};
