// A headless engine with an in-memory store, a recording games service and the configured
// games-service ids, for the run's tests. Class-wide state is reset per test, as a new launch
// would have it.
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

namespace sparkbot::test {

class RunFixture : public ::testing::Test {
 protected:
  RunFixture()
      : prefs(std::make_shared<platform::MemoryPreferenceStore>()),
        screen(std::make_shared<platform::HeadlessScreen>()),
        service(std::make_shared<platform::RecordingGamesService>()),
        log(std::make_shared<platform::MemoryLogSink>()) {
    PlayGamesManager::playServices = false;
    PlaytimeCounter::playtimeThisSession = 0.0f;
    engine.log.AddSink(log);
    engine.SetPreferenceStore(prefs);
    engine.SetScreen(screen);
    engine.SetApplication(std::make_shared<platform::HeadlessApplication>());
    engine.SetService<platform::GamesService>(service);
    GPGSIds::Clear();
    GPGSIds::ApplyFile(engine.resources.Root() / "config" / "game.json", engine.log);
    engine.RegisterScene("Endless", [](platform::Engine& e) { BuildEndless(e); });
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
  // Three hits of one heart: the end of the run.
  // Three hits in a row; the scene's invincibility after a hit is lifted before each, as if the
  // hits were spaced by more than its 3 seconds.
  static void EndRun(GameManager& m) {
    for (int i = 0; i < 3; ++i) {
      m.invicibilityFrame = false;
      m.HealthSystem().TakeDamage(1);
    }
  }
  AchievementManager* Achievements() { return engine.FindObjectOfType<AchievementManager>(); }
  std::vector<std::string> Queued() {
    AchievementManager* a = Achievements();
    return a != nullptr ? a->achievementsToAward : std::vector<std::string>{};
  }
  int LogCount(const std::string& text) const {
    int n = 0;
    for (const auto& l : log->Lines()) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  void Frame() { engine.Frame(1.0 / 120); }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> prefs;
  std::shared_ptr<platform::HeadlessScreen> screen;
  std::shared_ptr<platform::RecordingGamesService> service;
  std::shared_ptr<platform::MemoryLogSink> log;
};

}  // namespace sparkbot::test
