// The whole game wired on a headless engine, with "Endless" built from the run core, the arena,
// the player's part and the menus (each added only when the run core's builder has not added it
// already), an in-memory store, and helpers to press keys, click buttons by path and step frames.
// The tutorial is marked as played unless a test asks for it; the spawner can be stopped so
// that no falling object ends a run behind a test's back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
#include "saved/Keys.h"
#include "scenes/Game.h"
#include "scenes/endless/Endless.h"
#include "scenes/endless/EndlessArena.h"
#include "scenes/endless/EndlessMenus.h"
#include "scenes/endless/EndlessPlayer.h"

namespace sparkbot::test {

inline void BuildWholeEndless(platform::Engine& e) {
  BuildEndless(e);
}

class PauseFixture : public ::testing::Test {
 protected:
  PauseFixture()
      : prefs(std::make_shared<platform::MemoryPreferenceStore>()),
        log(std::make_shared<platform::MemoryLogSink>()) {
    PauseMenu::GameIsPaused = false;
    PlayGamesManager::playServices = false;
    PlaytimeCounter::playtimeThisSession = 0.0f;
    engine.log.AddSink(log);
    engine.SetPreferenceStore(prefs);
    engine.SetScreen(std::make_shared<platform::HeadlessScreen>());
    engine.SetApplication(std::make_shared<platform::HeadlessApplication>());
    InstallGame(engine);
    engine.RegisterScene("Endless", BuildWholeEndless);
    input = engine.Service<platform::InputSystem>();
    events = engine.Service<platform::EventSystem>();
    prefs->WriteInt(saved::kHasPlayedTutorial, 1);
  }
  ~PauseFixture() override { PauseMenu::GameIsPaused = false; }

  void LoadEndless(bool spawn = false) {
    ASSERT_TRUE(engine.LoadSceneNow("Endless"));
    Pick();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(menu, nullptr);
    if (!spawn) {
      if (auto* spawner = engine.FindObjectOfType<Scripts::FallingObjects::FoodSpawner>()) {
        spawner->gameObject->SetActive(false);
      }
    }
  }
  // The scene's scripts, again after a reload.
  void Pick() {
    manager = engine.FindObjectOfType<GameManager>();
    menu = engine.FindObjectOfType<PauseMenu>();
  }

  void Frame() { engine.Frame(1.0 / 120); }
  void Frames(int n) { engine.Frames(n, 1.0 / 120); }
  void Seconds(double s) { engine.Advance(s, 120); }

  // A press and release of a control, each seen by one input step.
  void Tap(const std::string& path) {
    ASSERT_EQ(input->RunCommand("press", {path}), "");
    Frame();
    ASSERT_EQ(input->RunCommand("release", {path}), "");
    Frame();
  }
  void Escape() { Tap("<Keyboard>/escape"); }

  platform::GameObject* At(const std::string& path) const { return engine.FindByPath(path); }
  bool Shown(const std::string& path) const {
    platform::GameObject* o = At(path);
    return o != nullptr && o->ActiveInHierarchy();
  }
  void Click(const std::string& path) {
    platform::GameObject* o = At(path);
    ASSERT_NE(o, nullptr) << path;
    auto* button = o->GetComponent<platform::Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->Click()) << path << " does not take input";
  }
  std::string TextAt(const std::string& path) const {
    platform::GameObject* o = At(path);
    auto* t = o != nullptr ? o->GetComponent<platform::Text>() : nullptr;
    return t != nullptr ? t->text : "<no text at " + path + ">";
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

  // Three hits of a heart, outside any invincibility.
  void EndRun() {
    for (int i = 0; i < 3; ++i) {
      manager->invicibilityFrame = false;
      manager->HealthSystem().TakeDamage(1);
    }
  }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> prefs;
  std::shared_ptr<platform::MemoryLogSink> log;
  platform::InputSystem* input = nullptr;
  platform::EventSystem* events = nullptr;
  GameManager* manager = nullptr;
  PauseMenu* menu = nullptr;
};

}  // namespace sparkbot::test
