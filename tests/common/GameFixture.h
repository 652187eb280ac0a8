// The game on a headless engine for the tests that drive it as a player does: the parts chosen
// by options (the whole game as the program installs it, or a few engine parts), an in-memory
// store and log, the scene loaded by name, and helpers that press keys, click buttons by path,
// read texts and step frames. Class-wide state is reset when the first world is made and when
// the last one goes, as a new launch would find it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/RecordingGamesService.h"
#include "platform/ui/EventSystem.h"
#include "run/GameManager.h"

namespace sparkbot::test {

struct WorldOptions {
  // Everything the program installs on a headless engine. Without it only the parts chosen
  // below are there, with the game's scenes registered.
  bool wholeGame = true;
  bool input = false;
  bool physics = false;
  bool ui = false;
  bool renderLoaders = false;  // the assets' pictures and templates
  // A games service that records what it is told, in place of the local one, and the build's
  // games-service ids.
  bool recordedReports = false;
  // Stored before anything is built: the player has been through the tutorial.
  bool tutorialPlayed = false;
  // Stored before anything is built: "deaths" is 1, so no first-run help freezes the start.
  bool diedBefore = false;
  std::uint64_t seed = 0;  // the engine's random seed; 0 keeps the engine's own
  double frame = 1.0 / 120;
  std::shared_ptr<platform::MemoryPreferenceStore> store;  // null: a new one
};

class GameWorld {
 public:
  explicit GameWorld(WorldOptions options = {});
  virtual ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // Loads a scene now; false (and a failed test) when there is none of that name.
  bool Load(const std::string& scene);
  // Stops the scene's spawner, so nothing falls behind a test's back.
  void StopSpawner();

  void Frame() { engine.Frame(options.frame); }
  void Frames(int n) { engine.Frames(n, options.frame); }
  void Seconds(double s) { engine.Advance(s, 120); }

  // A press and release of a control by binding path, each seen by one input step.
  void Tap(const std::string& path);
  void Escape() { Tap("<Keyboard>/escape"); }
  // As the player would: only an active button that takes input. No frame runs.
  void Click(const std::string& path);
  void SetValue(const std::string& path, const std::string& value);

  platform::GameObject* At(const std::string& path) const { return engine.FindByPath(path); }
  bool Shown(const std::string& path) const;
  std::string TextAt(const std::string& path) const;
  bool Logged(const std::string& text) const { return log->Contains(text); }
  int LogCount(const std::string& text) const;

  // Three hits of a heart, each outside the invincibility the one before started: the end of a
  // run.
  static void EndRun(GameManager& m);

  WorldOptions options;
  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> prefs;
  std::shared_ptr<platform::MemoryLogSink> log;
  std::shared_ptr<platform::HeadlessScreen> screen;
  std::shared_ptr<platform::HeadlessApplication> app;
  std::shared_ptr<platform::RecordingGamesService> service;  // with recordedReports
  platform::InputSystem* input = nullptr;
  platform::PhysicsWorld* world = nullptr;
  platform::EventSystem* events = nullptr;
};

class GameFixture : public ::testing::Test, public GameWorld {
 protected:
  explicit GameFixture(WorldOptions o = {}) : GameWorld(std::move(o)) {}
};

}  // namespace sparkbot::test
