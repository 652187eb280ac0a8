// Wiring of a whole game on an engine: the engine's modules as services and systems, the games
// service, the asset loaders, then the scenes.
#include "scenes/Game.h"

#include <memory>

#include "cosmetics/CosmeticItem.h"
#include "highscores/HighscoreSettings.h"
#include "keys/Keys.h"
#include "online/GPGSIds.h"
#include "online/GamesCatalogue.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/audio/OpenALAudioDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/LocalGamesService.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextCatalogue.h"
#include "platform/uirender/UiOverlay.h"
#include "run/AdsManager.h"
#include "saved/FrameRate.h"
#include "saved/SaveProblemNotice.h"
#include "scenes/Scenes.h"
#include "scenes/kit/AdvertScreen.h"
#include "scenes/kit/LanguageChoice.h"
#include "scenes/services/GamesServiceScreens.h"

namespace sparkbot {

void InstallGame(platform::Engine& engine, const GameOptions& options) {
  // Input first: device changes become action phases before the UI and the scripts look.
  // With the keyboard, mouse, touchscreen, Back key and accelerometer.
  // The player's keys and pad buttons, kept in the store.
  platform::InputSystem::Install(engine)->KeepBindings(engine, saved::kKeyBindings, saved::kPadBindings);
  platform::EventSystem::Install(engine);
  platform::PhysicsWorld::Install(engine);
  // A window brings its own backend; everywhere else the world is gathered and not drawn.
  if (engine.Service<platform::RenderSystem>() == nullptr) {
    auto render = platform::RenderSystem::Install(engine, std::make_unique<platform::NullRenderBackend>());
    // Nobody sees a headless frame: gathering it would only cost time.
    if (options.headless) render->SetDrawing(false);
  }
  platform::InstallUiOverlay(engine);
  // Every text the player reads, in the stored language (or the system's on a first launch).
  platform::TextCatalogue::Install(engine, engine.resources.Root() / "i18n");
  ui::ApplyLanguage(engine, options.systemLanguage);
  if (options.audioDevice) {
    platform::InstallAudio(engine, options.audioDevice);
  } else if (options.headless) {
    platform::InstallAudio(engine, std::make_shared<platform::HeadlessAudioDevice>());
  } else {
    // The device opens once the first frame is on screen: the window shows sooner, and a
    // machine without a sound card does not hold the start up while the sound system looks.
    platform::InstallAudio(engine, std::make_shared<platform::OpenALAudioDevice>(
                                       platform::OpenALOptions{.log = &engine.log, .openLater = true}));
  }
  // The games service's identifiers are settings of the build, read from its configuration.
  GPGSIds::ApplyFile(engine.resources.Root() / "config" / "game.json", engine.log);
  auto games = platform::InstallLocalGamesService(
      engine, options.preferencesFile.empty()
                  ? std::filesystem::path()
                  : platform::LocalGamesService::BesidePreferences(options.preferencesFile));
  // Its screens' names and descriptions, for the configured ids; then the screens themselves.
  GamesCatalogue catalogue =
      ReadGamesCatalogue(engine.resources.Root() / "services" / "games.json", engine.log);
  games->Define(std::move(catalogue.achievements), std::move(catalogue.boards));
  InstallGamesServiceScreens(engine, *games);
  // The ad service's game id and its injected fault, if any, are settings of the build.
  platform::AdSettings ads =
      platform::ReadAdSettingsFile(engine.resources.Root() / "config" / "game.json", engine.log);
  AdsManager::adsGameId = ads.gameId;
  platform::InstallLocalAdService(engine, ads);
  InstallAdvertScreen(engine);
  platform::HttpClient::Install(engine);
  // The online table's address and codes: the shipped configuration, or the data folder's.
  HighscoreSettings::Load(
      engine, engine.resources.Root() / "config" / "game.json",
      options.preferencesFile.empty() ? std::filesystem::path() : options.preferencesFile.parent_path());
  RegisterCosmeticLoaders(engine);
  // The player hears on any screen when progress cannot be saved.
  saved::SaveProblemNotice::Install(engine);
  // The player's frame rate; 120 frames a second until one is chosen.
  saved::ApplyFrameRate(engine);
  RegisterScenes(engine);
}

}  // namespace sparkbot
