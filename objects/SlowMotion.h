// Starts the slow-motion power-up when caught or wiped.
#pragma once

#include "objects/CandyBehaviour.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

class SlowMotion : public CandyBehaviour {
 public:
  platform::Template explosion;
  platform::Template missedExplosion;

  const char* TypeName() const override { return "SlowMotion"; }

 protected:
  void HitPlayer() override;
  void Wiped() override;
  void Floor() override;
};

}  // namespace Scripts::FallingObjects
