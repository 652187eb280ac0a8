// The thing to catch: a point when caught, a heart lost when it reaches the floor.
#pragma once

#include "objects/CandyBehaviour.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

class SurDodSkalle : public CandyBehaviour {
 public:
  platform::Template hitPlayer;  // the catch sparkle, turned like the object
  platform::Template explode;

  const char* TypeName() const override { return "SurDodSkalle"; }

 protected:
  void HitPlayer() override;
  void Wiped() override;
  void Floor() override;
};

}  // namespace Scripts::FallingObjects
