// SlowMotion's ends; the power-up itself is the run's slow-motion ramp.
#include "objects/SlowMotion.h"

#include "run/GameManager.h"

namespace Scripts::FallingObjects {

void SlowMotion::HitPlayer() {
  GameManager::Instance()->HitSlowMO();
  Effect(explosion);
}

void SlowMotion::Wiped() {
  GameManager::Instance()->HitSlowMO();
}

void SlowMotion::Floor() {
  Effect(missedExplosion);
  RemoveSelf();
}

}  // namespace Scripts::FallingObjects
