// StrangeBattery's ends; the rgbEffect copy is what runs the rainbow power-up.
#include "objects/StrangeBattery.h"

#include "online/AchievementManager.h"
#include "online/GPGSIds.h"

namespace Scripts::FallingObjects {

void StrangeBattery::Consume() {
  Effect(rgbEffect);
  Effect(rgbConsumption);
  if (AchievementManager* a = AchievementManager::Find("achievement_a_chance_encounter")) {
    a->AddAchievementToUnlockList(GPGSIds::achievement_a_chance_encounter);
  }
  RemoveSelf();
}

void StrangeBattery::HitPlayer() {
  Consume();
}
void StrangeBattery::Wiped() {
  Consume();
}

void StrangeBattery::Floor() {
  Effect(rgbExplosion);
  RemoveSelf();
}

}  // namespace Scripts::FallingObjects
