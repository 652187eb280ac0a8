// Holds the game at half speed for as long as it is active, whatever the ramps do.
#pragma once

#include "platform/core/GameScript.h"

class PermSlowMo : public platform::GameScript {
 public:
  static constexpr float kScale = 0.5f;
  // A coarser physics step than the ramps' 0.02 per unit of time scale: 0.1 at half speed.
  static constexpr float kStepFactor = 0.2f;

  void OnFrame() override;
  const char* TypeName() const override { return "PermSlowMo"; }
};
