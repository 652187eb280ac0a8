// HealBattery's ends.
#include "objects/HealBattery.h"

#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "run/GameManager.h"

namespace Scripts::FallingObjects {

void HealBattery::Consumed() {
  Effect(consume);
  // Raises HealthRegained first, so reaching 5 queues its own achievement before this one.
  GameManager::Instance()->HealthSystem().AddHP(1);
  if (AchievementManager* a = AchievementManager::Find("achievement_cling_to_life")) {
    a->AddAchievementToUnlockList(GPGSIds::achievement_cling_to_life);
  }
}

void HealBattery::HitPlayer() {
  Consumed();
}

void HealBattery::Wiped() {
  Consumed();
  RemoveSelf();
}

void HealBattery::Floor() {
  Effect(explode);
  RemoveSelf();
}

}  // namespace Scripts::FallingObjects
