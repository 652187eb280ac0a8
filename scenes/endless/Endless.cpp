// The "Endless" scene: one builder call per part of the run, in scene order, each handed what
// the earlier parts made. The manager comes first so that its end-of-run handler is the first
// subscriber of GameEnded.
#include "scenes/endless/Endless.h"

#include "online/AchievementManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/ui/Canvas.h"
#include "run/GameManager.h"
#include "run/RunConsole.h"
#include "scenes/endless/EndlessArena.h"
#include "scenes/endless/EndlessEffects.h"
#include "scenes/endless/EndlessHelp.h"
#include "scenes/endless/EndlessMenus.h"
#include "scenes/endless/EndlessPlayer.h"
#include "scenes/endless/EndlessScreen.h"
#include "scenes/kit/SceneParts.h"
#include "scenes/kit/UiBuild.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;

// The run's canvas and, under it, the in-run interface.
RunCanvas BuildRunCanvas(Engine& engine) {
  GameObject* canvas = engine.CreateObject("Canvas");
  canvas->tag = "Canvas";
  canvas->AddComponent<platform::Canvas>();
  return RunCanvas{canvas, ui::AddRect(engine, canvas, "RunInterface", ui::Stretch())};
}

}  // namespace

void BuildEndless(Engine& engine) {
  auto* manager = AddTagged<GameManager>(engine, "GameManager");
  // Both keep their first instance for the whole launch; the copies made by a reload remove
  // themselves.
  AddTagged<AchievementManager>(engine, "AchievementManager");
  AddTagged<PlaytimeCounter>(engine, "PlaytimeCounter");
  const Robot robot = BuildEndlessArena(engine);
  const RunCanvas canvas = BuildRunCanvas(engine);
  const RunPlayer player = BuildEndlessPlayer(engine, robot, canvas);
  GameObject* camera = AddMainCamera(engine, player.backdrop);
  const RunMenus menus = BuildEndlessMenus(engine, canvas, robot);
  BuildEndlessHelp(engine, canvas, player, menus);
  BuildEndlessEffects(engine, player, menus, camera, manager);
  RegisterRunCommands(engine.console);
  BuildEndlessScreen(engine, canvas);
}

}  // namespace sparkbot
