// Damage and healing.
#include "run/HealthSystem.h"

void HealthSystem::TakeDamage(int amount) {
  if (health == 0 || (invincible_ != nullptr && *invincible_)) return;
  health -= amount;
  TookDamage.Raise();
  // Read again: a subscriber may have healed.
  if (health <= 0) {
    health = 0;
    HealthDepleted.Raise();
  }
}

void HealthSystem::AddHP(int amount) {
  health += amount;
  HealthRegained.Raise();
}
