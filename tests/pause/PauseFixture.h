// The whole game on a headless engine, on "Endless", for the pause menu, the run's displays and
// the end of the run. The tutorial is marked as played unless a test asks for it; the spawner is
// stopped unless a test asks for it, so that no falling object ends a run behind a test's back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "objects/FoodSpawner.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "player/PauseMenu.h"
#include "run/GameManager.h"
#include "scenes/Game.h"
#include "scenes/endless/Endless.h"
#include "scenes/endless/EndlessArena.h"
#include "scenes/endless/EndlessMenus.h"
#include "scenes/endless/EndlessPlayer.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

// The whole "Endless" scene, as the game registers it.
inline void BuildWholeEndless(platform::Engine& e) {
  BuildEndless(e);
}

class PauseFixture : public GameFixture {
 protected:
  PauseFixture() : GameFixture({.tutorialPlayed = true, .diedBefore = true}) {}

  void LoadEndless(bool spawn = false) {
    ASSERT_TRUE(Load("Endless"));
    Pick();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(menu, nullptr);
    if (!spawn) StopSpawner();
  }
  // The scene's scripts, again after a reload.
  void Pick() {
    manager = engine.FindObjectOfType<GameManager>();
    menu = engine.FindObjectOfType<PauseMenu>();
  }

  float Scale() const { return engine.time.timeScale; }

  // Runs frames until the time scale stops changing for a second of real time, collecting
  // every value it took on the way.
  std::vector<float> RampValues(double limitSeconds = 8.0) {
    std::vector<float> seen;
    float last = Scale();
    int still = 0;
    for (int i = 0; i < static_cast<int>(limitSeconds * 120) && still < 120; ++i) {
      Frame();
      if (Scale() != last) {
        last = Scale();
        seen.push_back(last);
        still = 0;
      } else {
        ++still;
      }
    }
    return seen;
  }

  using GameWorld::EndRun;
  void EndRun() { EndRun(*manager); }

  GameManager* manager = nullptr;
  PauseMenu* menu = nullptr;
};

}  // namespace sparkbot::test
