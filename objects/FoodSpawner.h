// Creates the falling objects at the top of the arena on the run's clock: the regular kinds at
// intervals divided by the speed factor, the rare ones once the factor passes their threshold,
// and, once per run at 60 s, a 1-in-100 chance of a StrangeBattery.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Template.h"

namespace Scripts::FallingObjects {

// Where a good object falls, given the last good object's x and the drawn offset r: within ±5
// and at least half a unit towards the centre when it would land left of last + 1.
float GoodObjectX(float last, float r);
// A Lakrits falls 3 units from the last good object, on the centre's side of it.
float LakritsX(float last);

class FoodSpawner : public platform::GameScript {
 public:
  void OnFirstFrame() override;
  void OnFrame() override;

  platform::Template Dodskalle;
  platform::Template Lakrits;
  platform::Template slowmo;
  platform::Template heal;
  platform::Template rgb;

  // Base intervals in scaled seconds at speed factor 1.
  float _timeBetweenSpawnsDodskalle = 3.0f;
  float _timeBetweenSpawnsLakrits = 5.0f;
  // These two are run times, not intervals: the time after which the next one may come.
  float _timeBetweenSpawnsSlowMo = 25.0f;
  float _timeBetweenSpawnsHeal = 30.0f;

  float _timeToSpawnDodskalle = 0.0f;
  float _timeToSpawnLakrits = 10.0f;
  bool firstTimeSpawningRGB = true;
  float xPosOfLastBattery = 0.0f;

  // All objects start at this height.
  static constexpr float kSpawnHeight = 5.0f;

  const char* TypeName() const override { return "FoodSpawner"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void SpawnDodskalle();
  void SpawnLakrits();
  void SpawnSlowMo();
  void SpawnHeal();
  void SpawnRGB();
  // Places a good object by the position rule with offsets drawn from -range..range.
  void SpawnGood(const platform::Template& tmpl, float range);
  bool WipeRunning() const;
};

}  // namespace Scripts::FallingObjects
