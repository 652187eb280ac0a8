// The "Endless" scene: one builder call per part of the run, in scene order. The manager comes
// first so that its end-of-run handler is the first subscriber of GameEnded.
#include "scenes/Endless.h"

#include <string>

#include "online/AchievementManager.h"
#include "online/PlaytimeCounter.h"
#include "run/GameManager.h"
#include "run/RunConsole.h"
#include "scenes/EndlessArena.h"
#include "scenes/EndlessPlayer.h"
#if __has_include("scenes/EndlessMenus.h")
#include "scenes/EndlessMenus.h"
#define SPARKBOT_HAVE_ENDLESS_MENUS 1
#endif

namespace sparkbot {

namespace {

template <class Script>
void AddTagged(platform::Engine& engine, const std::string& nameAndTag) {
  platform::GameObject* o = engine.CreateObject(nameAndTag);
  o->tag = nameAndTag;
  o->AddComponent<Script>();
}

void AddGameManager(platform::Engine& engine) { AddTagged<GameManager>(engine, "GameManager"); }

// Both keep their first instance for the whole launch; the copies made by a reload remove
// themselves.
void AddAchievementManager(platform::Engine& engine) { AddTagged<AchievementManager>(engine, "AchievementManager"); }
void AddPlaytimeCounter(platform::Engine& engine) { AddTagged<PlaytimeCounter>(engine, "PlaytimeCounter"); }

}  // namespace

void BuildEndless(platform::Engine& engine) {
  AddGameManager(engine);
  AddAchievementManager(engine);
  AddPlaytimeCounter(engine);
  BuildEndlessArena(engine);
  BuildEndlessPlayer(engine);
#ifdef SPARKBOT_HAVE_ENDLESS_MENUS
  BuildEndlessMenus(engine);
#endif
  RegisterRunCommands(engine.console);
}

}  // namespace sparkbot
