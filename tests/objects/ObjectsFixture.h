// The "Endless" scene on a headless engine with physics and input only (no sound, no UI
// events), a recording games service and the configured games-service ids. Helpers make falling
// objects of each kind.
#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/CandyBehaviour.h"
#include "objects/FoodSpawner.h"
#include "objects/WipeManager.h"
#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Sprite.h"
#include "platform/services/RecordingGamesService.h"
#include "run/GameManager.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

namespace fo = Scripts::FallingObjects;

class ObjectsFixture : public GameFixture {
 protected:
  ObjectsFixture()
      : GameFixture({.wholeGame = false,
                     .input = true,
                     .physics = true,
                     .renderLoaders = true,
                     .recordedReports = true,
                     .diedBefore = true}) {}

  // Loads "Endless" now; the scene's manager, spawner and player are at hand afterwards.
  void LoadEndless() {
    ASSERT_TRUE(Load("Endless"));
    manager = GameManager::Instance();
    spawner = engine.FindObjectOfType<fo::FoodSpawner>();
    player = engine.FindWithTag("Player");
    wipes = player != nullptr ? player->GetComponent<fo::WipeManager>() : nullptr;
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(wipes, nullptr);
  }

  // The scene's template for a kind: the spawner's five, and the coin the rainbow rains.
  platform::Template TemplateOf(const std::string& kind) {
    if (kind == "SurDodSkalle") return spawner->Dodskalle;
    if (kind == "Lakrits") return spawner->Lakrits;
    if (kind == "SlowMotion") return spawner->slowmo;
    if (kind == "HealBattery") return spawner->heal;
    if (kind == "StrangeBattery") return spawner->rgb;
    auto coin = engine.resources.Load<platform::Template>("Coin");
    return coin ? *coin : platform::Template();
  }
  platform::GameObject* Spawn(const std::string& kind, platform::Vec2 at) {
    return engine.Instantiate(TemplateOf(kind), at);
  }

  template <class Kind>
  int Count() const {
    return static_cast<int>(engine.FindObjectsOfType<Kind>().size());
  }
  int CountTagged(const std::string& tag) const {
    return static_cast<int>(engine.FindAllWithTag(tag).size());
  }

  // The falling objects' effects among the live objects made after `serial`, in the order
  // they were made (the scene's other parts, a damage flash say, make their own).
  std::vector<std::string> EffectsSince(std::uint64_t serial) const {
    static const std::set<std::string> effects{"CatchSpark", "Explosion",   "CoinSparkle", "CoinPlusOne",
                                               "HealPlus",   "SlowMoFlash", "RGBFlash",    "RGBEffect"};
    std::vector<std::string> out;
    for (const auto& o : engine.Objects()) {
      if (o->Serial() > serial && !o->IsRemoved() && !o->IsPendingRemoval() && effects.count(o->name) != 0) {
        out.push_back(o->name);
      }
    }
    return out;
  }
  std::uint64_t LastSerial() const {
    return engine.Objects().empty() ? 0 : engine.Objects().back()->Serial();
  }

  std::vector<std::string> Queued() {
    auto* a = engine.FindObjectOfType<AchievementManager>();
    return a != nullptr ? a->achievementsToAward : std::vector<std::string>{};
  }
  // Up to `maxFrames` frames until the object is gone; false if it never went.
  bool StepUntilRemoved(platform::GameObject* o, int maxFrames = 600) {
    platform::Ref<platform::GameObject> ref(o);
    for (int i = 0; i < maxFrames && ref; ++i) Frame();
    return !ref;
  }
  GameManager* manager = nullptr;
  fo::FoodSpawner* spawner = nullptr;
  platform::GameObject* player = nullptr;
  fo::WipeManager* wipes = nullptr;
};

}  // namespace sparkbot::test
