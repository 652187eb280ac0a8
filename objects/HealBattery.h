// One heart back when caught or wiped.
#pragma once

#include "objects/CandyBehaviour.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

class HealBattery : public CandyBehaviour {
 public:
  platform::Template consume;
  platform::Template explode;

  const char* TypeName() const override { return "HealBattery"; }

 protected:
  void HitPlayer() override;
  void Wiped() override;
  void Floor() override;

 private:
  void Consumed();
};

}  // namespace Scripts::FallingObjects
