// Debug actions that set the death and jump statistics, to try the feat skins and the
// statistics page without playing for hours.
#pragma once

#include "platform/core/GameScript.h"

class debugStuff : public platform::GameScript {
 public:
  void SetDeaths(int amount);
  void SetJumps(int amount);
  const char* TypeName() const override { return "debugStuff"; }
};
