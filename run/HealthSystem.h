// The player's hearts in one run: a plain object owned by the run's GameManager, with the
// events the health displays and the manager listen to.
#pragma once

#include "platform/core/Event.h"

class HealthSystem {
 public:
  // `invincible`, when given, is the owner's invincibility frame, read at each hit.
  explicit HealthSystem(int startingHP, const bool* invincible = nullptr)
      : health(startingHP), invincible_(invincible) {}
  HealthSystem(const HealthSystem&) = delete;
  HealthSystem& operator=(const HealthSystem&) = delete;

  int GetHP() const { return health; }
  // Ignored at 0 health and during the invincibility frame.
  void TakeDamage(int amount);
  // No upper bound here: the spawner makes no heal object at 5.
  void AddHP(int amount);

 private:
  int health;
  const bool* invincible_;

 public:
  // Once, when damage brings the health to 0.
  platform::Event<> HealthDepleted;
  // After each damage that was not ignored; subscribers already see the lowered health.
  platform::Event<> TookDamage;
  platform::Event<> HealthRegained;
};
