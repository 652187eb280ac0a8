// Damage and healing.
#include "run/HealthSystem.h"

#include "run/GameManager.h"

void HealthSystem::TakeDamage(int amount) {
  GameManager* manager = GameManager::Instance();
  if (health == 0 || (manager != nullptr && manager->invicibilityFrame)) return;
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
