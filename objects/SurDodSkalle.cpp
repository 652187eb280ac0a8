// SurDodSkalle's ends.
#include "objects/SurDodSkalle.h"

#include "run/GameManager.h"

namespace Scripts::FallingObjects {

void SurDodSkalle::HitPlayer() {
  GameManager* manager = GameManager::Instance();
  manager->AddScore(manager->DoubleRGB ? 2 : 1);
  Effect(hitPlayer, transform().Rotation());
}

void SurDodSkalle::Floor() {
  GameManager::Instance()->HealthSystem().TakeDamage(1);
  Effect(explode);
  RemoveSelf();
}

// A wiped one always scores a single point, even while the rainbow doubles catches.
void SurDodSkalle::Wiped() {
  GameManager::Instance()->AddScore(1);
}

}  // namespace Scripts::FallingObjects
