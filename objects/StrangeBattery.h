// Starts the rainbow power-up when caught or wiped.
#pragma once

#include "objects/CandyBehaviour.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

class StrangeBattery : public CandyBehaviour {
 public:
  platform::Template rgbEffect;
  platform::Template rgbConsumption;
  platform::Template rgbExplosion;

  const char* TypeName() const override { return "StrangeBattery"; }

 protected:
  void HitPlayer() override;
  void Wiped() override;
  void Floor() override;

 private:
  // Shared by HitPlayer and Wiped, so a wiped battery gives the same power-up and achievement as a
  // caught one; Floor skips it and uses only rgbExplosion.
  void Consume();
};

}  // namespace Scripts::FallingObjects
