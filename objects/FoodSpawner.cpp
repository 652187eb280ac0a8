// The spawner's pace and position rule.
#include "objects/FoodSpawner.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "objects/Wipe.h"
#include "platform/core/Engine.h"
#include "run/GameManager.h"

namespace Scripts::FallingObjects {

float GoodObjectX(float last, float r) {
  float x = std::clamp(last + r, -5.0f, 5.0f);
  // Signed on purpose: everything left of last + 1 is nudged towards the centre line, by less
  // within 0.0001 of it, and used as it then stands.
  if (x - last < 1.0f) {
    const float c = std::clamp(10000.0f * x, -1.0f, 1.0f);
    x = x - 0.5f * c;
  }
  return x;
}

float LakritsX(float last) {
  return last > 0.0f ? last - 3.0f : last + 3.0f;
}

void FoodSpawner::OnFirstFrame() {
  Schedule(&FoodSpawner::SpawnRGB, 60.0f);
}

void FoodSpawner::OnFrame() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) return;
  if (manager->Timer <= 1.5f || manager->GameOver()) return;

  // The next time moves on whether or not the creation step refused: a held-back object is
  // skipped, not delayed.
  if (manager->Timer > _timeToSpawnDodskalle) {
    SpawnDodskalle();
    _timeToSpawnDodskalle = manager->Timer + _timeBetweenSpawnsDodskalle / manager->gameSpeed;
  }
  if (manager->Timer > _timeToSpawnLakrits) {
    SpawnLakrits();
    _timeToSpawnLakrits = manager->Timer + _timeBetweenSpawnsLakrits / manager->gameSpeed;
  }
  if (manager->Timer > _timeBetweenSpawnsSlowMo && manager->gameSpeed >= 6.0f) {
    SpawnSlowMo();
    _timeBetweenSpawnsSlowMo = manager->Timer + static_cast<float>(engine().random.Range(10, 15));
  }
  if (manager->Timer > _timeBetweenSpawnsHeal && manager->gameSpeed >= 6.5f &&
      manager->HealthSystem().GetHP() != 5) {
    SpawnHeal();
    _timeBetweenSpawnsHeal = manager->Timer + static_cast<float>(engine().random.Range(25, 35));
  }
}

bool FoodSpawner::WipeRunning() const {
  return engine().FindObjectOfType<Wipe>() != nullptr;
}

void FoodSpawner::SpawnGood(const platform::Template& tmpl, float range) {
  const float r = engine().random.Range(-range, range);
  const float x = GoodObjectX(xPosOfLastBattery, r);
  engine().Instantiate(tmpl, {x, kSpawnHeight});
  xPosOfLastBattery = x;
}

// A SurDodSkalle is not held back by a wipe: it is wiped at its first frame and scores.
void FoodSpawner::SpawnDodskalle() {
  if (GameManager::Instance()->GameOver()) return;
  SpawnGood(Dodskalle, 3.0f);
}

void FoodSpawner::SpawnSlowMo() {
  if (WipeRunning() || GameManager::Instance()->GameOver()) return;
  SpawnGood(slowmo, 3.0f);
}

void FoodSpawner::SpawnHeal() {
  if (GameManager::Instance()->GameOver() || WipeRunning()) return;
  SpawnGood(heal, 2.0f);
}

void FoodSpawner::SpawnLakrits() {
  if (GameManager::Instance()->GameOver() || WipeRunning()) return;
  engine().Instantiate(Lakrits, {LakritsX(xPosOfLastBattery), kSpawnHeight});
}

void FoodSpawner::SpawnRGB() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr || manager->GameOver() || !firstTimeSpawningRGB) return;
  engine().log.Write("spawning?");
  if (engine().random.Range(0, 100) == 15) {
    engine().log.Write("spawning!");
    engine().Instantiate(rgb, {xPosOfLastBattery + 1.0f, kSpawnHeight});
    firstTimeSpawningRGB = false;
  }
}

void FoodSpawner::Describe(nlohmann::json& out) const {
  out["_timeToSpawnDodskalle"] = _timeToSpawnDodskalle;
  out["_timeToSpawnLakrits"] = _timeToSpawnLakrits;
  out["_timeBetweenSpawnsSlowMo"] = _timeBetweenSpawnsSlowMo;
  out["_timeBetweenSpawnsHeal"] = _timeBetweenSpawnsHeal;
  out["firstTimeSpawningRGB"] = firstTimeSpawningRGB;
  out["xPosOfLastBattery"] = xPosOfLastBattery;
}

}  // namespace Scripts::FallingObjects
