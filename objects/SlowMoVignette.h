// A full-screen black image that darkens the picture a little as the game slows: clear at full
// speed, at its darkest once the time scale reaches the slow-motion floor of 0.65 or below.
#pragma once

#include "platform/core/GameScript.h"

class SlowMoVignette : public platform::GameScript {
 public:
  static constexpr float kMaxOpacity = 0.3f;
  static constexpr float kFloor = 0.65f;

  // The opacity shown at a time scale.
  static float OpacityAt(float timeScale);

  void OnFrame() override;
  const char* TypeName() const override { return "SlowMoVignette"; }
};
