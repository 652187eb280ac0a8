// The "Endless" scene: one builder call per part of the run, in scene order. The manager comes
// first so that its end-of-run handler is the first subscriber of GameEnded.
#include "scenes/Endless.h"

#include <string>

#include "online/AchievementManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "player/CameraScript.h"
#include "run/GameManager.h"
#include "run/RunConsole.h"
#include "scenes/EndlessArena.h"
#include "scenes/EndlessEffects.h"
#include "scenes/EndlessHelp.h"
#include "scenes/EndlessMenus.h"
#include "scenes/EndlessPlayer.h"
#include "scenes/EndlessScreen.h"

namespace sparkbot {

namespace {

template <class Script>
void AddTagged(platform::Engine& engine, const std::string& nameAndTag) {
  platform::GameObject* o = engine.CreateObject(nameAndTag);
  o->tag = nameAndTag;
  o->AddComponent<Script>();
}

void AddGameManager(platform::Engine& engine) {
  AddTagged<GameManager>(engine, "GameManager");
}

// Both keep their first instance for the whole launch; the copies made by a reload remove
// themselves.
void AddAchievementManager(platform::Engine& engine) {
  AddTagged<AchievementManager>(engine, "AchievementManager");
}
void AddPlaytimeCounter(platform::Engine& engine) {
  AddTagged<PlaytimeCounter>(engine, "PlaytimeCounter");
}

// The main camera, fitted to the backdrop picture, which has the arena's shape.
void AddMainCamera(platform::Engine& engine) {
  platform::GameObject* cam = engine.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<platform::Camera>();
  camera->orthographicSize = 10.0f;
  camera->backgroundColor = {0.04f, 0.04f, 0.1f, 1.0f};
  auto* fit = cam->AddComponent<CameraScript>();
  if (platform::GameObject* backdrop = engine.Find("Backdrop")) {
    fit->arena = backdrop->GetComponent<platform::SpriteRenderer>();
  }
}

}  // namespace

void BuildEndless(platform::Engine& engine) {
  AddGameManager(engine);
  AddAchievementManager(engine);
  AddPlaytimeCounter(engine);
  BuildEndlessArena(engine);
  BuildEndlessPlayer(engine);
  AddMainCamera(engine);
  BuildEndlessMenus(engine);
  BuildEndlessHelp(engine);
  BuildEndlessEffects(engine);
  RegisterRunCommands(engine.console);
  BuildEndlessScreen(engine);
}

}  // namespace sparkbot
