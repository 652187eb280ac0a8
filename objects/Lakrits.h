// The thing to dodge: a heart lost when it hits the player; it also takes a SurDodSkalle it
// touches out of the run, with neither scoring nor costing anything.
#pragma once

#include "objects/CandyBehaviour.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

class Lakrits : public CandyBehaviour {
 public:
  platform::Template explode;

  const char* TypeName() const override { return "Lakrits"; }

 protected:
  void OnTriggerEntered(platform::Collider& other) override;
  void HitPlayer() override;
  void Wiped() override;
  void Floor() override;
};

}  // namespace Scripts::FallingObjects
