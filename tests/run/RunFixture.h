// The run's scene on a headless engine without input, physics or sound, with a recording games
// service and the configured games-service ids, for the run's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"
#include "platform/services/RecordingGamesService.h"
#include "run/GameManager.h"
#include "scenes/endless/Endless.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

class RunFixture : public GameFixture {
 protected:
  RunFixture() : GameFixture({.wholeGame = false, .recordedReports = true, .diedBefore = true}) {
    engine.RegisterScene("Empty", [](platform::Engine&) {});
  }

  // Loads "Endless" now and gives its manager.
  GameManager* LoadEndless() {
    engine.LoadSceneNow("Endless");
    return GameManager::Instance();
  }
  // Reloads at the end of a frame, as a restart does.
  GameManager* Restart() {
    engine.ReloadScene();
    engine.Frame(1.0 / 120);
    return GameManager::Instance();
  }
  AchievementManager* Achievements() { return engine.FindObjectOfType<AchievementManager>(); }
  std::vector<std::string> Queued() {
    AchievementManager* a = Achievements();
    return a != nullptr ? a->achievementsToAward : std::vector<std::string>{};
  }
};

}  // namespace sparkbot::test
