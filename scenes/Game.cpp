// Wiring of a whole game on an engine: each module that is part of the build joins here.
#include "scenes/Game.h"

#include <memory>

#include "scenes/Scenes.h"

#ifdef HAVE_SPARKBOT_INPUT
#include "platform/input/InputSystem.h"
#endif
#ifdef HAVE_SPARKBOT_UI
#include "platform/ui/EventSystem.h"
#endif
#ifdef HAVE_SPARKBOT_PHYSICS
#include "platform/physics/PhysicsWorld.h"
#endif
#ifdef HAVE_SPARKBOT_RENDER
#include "platform/render/RenderSystem.h"
#endif
#if defined(HAVE_SPARKBOT_RENDER) && defined(HAVE_SPARKBOT_UI)
#include "scenes/UiOverlay.h"
#endif
#ifdef HAVE_SPARKBOT_AUDIO
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/audio/OpenALAudioDevice.h"
#endif

#ifdef HAVE_SPARKBOT_SERVICES
#include "platform/services/LocalAdService.h"
#include "platform/services/LocalGamesService.h"
#endif
#ifdef HAVE_SPARKBOT_RUN
#include "run/AdsManager.h"
#endif
#if defined(HAVE_SPARKBOT_SAVED) && defined(HAVE_SPARKBOT_UI)
#include "saved/SaveProblemNotice.h"
#endif
#ifdef HAVE_SPARKBOT_ONLINE
#include "online/GPGSIds.h"
#endif
#ifdef HAVE_SPARKBOT_COSMETICS
#include "cosmetics/CosmeticItem.h"
#endif
#ifdef HAVE_SPARKBOT_NET
#include "platform/net/HttpClient.h"
#endif
#ifdef HAVE_SPARKBOT_HIGHSCORES
#include "online/highscores/HighscoreSettings.h"
#endif

namespace sparkbot {

void InstallGame(platform::Engine& engine, const GameOptions& options) {
  // Input first: device changes become action phases before the UI and the scripts look.
#ifdef HAVE_SPARKBOT_INPUT
  platform::InputSystem::Install(
      engine);  // with the keyboard, mouse, touchscreen, Back key and accelerometer
#endif
#ifdef HAVE_SPARKBOT_UI
  platform::EventSystem::Install(engine);
#endif
#ifdef HAVE_SPARKBOT_PHYSICS
  platform::PhysicsWorld::Install(engine);
#endif
#ifdef HAVE_SPARKBOT_RENDER
  // A window brings its own backend; everywhere else the world is gathered and not drawn.
  if (engine.Service<platform::RenderSystem>() == nullptr) {
    auto render = platform::RenderSystem::Install(engine, std::make_unique<platform::NullRenderBackend>());
    // Nobody sees a headless frame: gathering it would only cost time.
    if (options.headless) render->SetDrawing(false);
  }
#endif
#if defined(HAVE_SPARKBOT_RENDER) && defined(HAVE_SPARKBOT_UI)
  InstallUiOverlay(engine);
#endif
#ifdef HAVE_SPARKBOT_AUDIO
  if (options.headless) {
    platform::InstallAudio(engine, std::make_shared<platform::HeadlessAudioDevice>());
  } else {
    // The device opens once the first frame is on screen: the window shows sooner, and a
    // machine without a sound card does not hold the start up while the sound system looks.
    platform::InstallAudio(engine, std::make_shared<platform::OpenALAudioDevice>(
                                       platform::OpenALOptions{.log = &engine.log, .openLater = true}));
  }
#endif
#ifdef HAVE_SPARKBOT_ONLINE
  // The games service's identifiers are settings of the build, read from its configuration.
  GPGSIds::ApplyFile(engine.resources.Root() / "config" / "game.json", engine.log);
#endif
#ifdef HAVE_SPARKBOT_SERVICES
  platform::InstallLocalGamesService(
      engine, options.preferencesFile.empty()
                  ? std::filesystem::path()
                  : platform::LocalGamesService::BesidePreferences(options.preferencesFile));
  // The ad service's game id and its injected fault, if any, are settings of the build.
  platform::AdSettings ads =
      platform::ReadAdSettingsFile(engine.resources.Root() / "config" / "game.json", engine.log);
#ifdef HAVE_SPARKBOT_RUN
  AdsManager::adsGameId = ads.gameId;
#endif
  platform::InstallLocalAdService(engine, ads);
#endif
#ifdef HAVE_SPARKBOT_NET
  platform::HttpClient::Install(engine);
#endif
#ifdef HAVE_SPARKBOT_HIGHSCORES
  // The online table's address and codes: the shipped configuration, or the data folder's.
  HighscoreSettings::Load(
      engine, engine.resources.Root() / "config" / "game.json",
      options.preferencesFile.empty() ? std::filesystem::path() : options.preferencesFile.parent_path());
#endif
#ifdef HAVE_SPARKBOT_COSMETICS
  RegisterCosmeticLoaders(engine);
#endif
#if defined(HAVE_SPARKBOT_SAVED) && defined(HAVE_SPARKBOT_UI)
  // The player hears on any screen when progress cannot be saved.
  saved::SaveProblemNotice::Install(engine);
#endif
  // The game runs at 120 frames a second where the screen allows it.
  engine.application().SetTargetFrameRate(120);
  (void)options;
  RegisterScenes(engine);
}

}  // namespace sparkbot
