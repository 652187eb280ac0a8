// Wiring of a whole game on an engine: the modules it needs as services and systems, the asset
// loaders, the three scenes in build order, and the debug console's commands.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"

namespace sparkbot {

struct GameOptions {
  bool headless = true;
  // The preference store's file; the games service keeps its records beside it. Empty: in memory.
  std::filesystem::path preferencesFile;
  // The sound device, when the caller brings one (a recording of the mix); none: a record of
  // commands without a window, the sound card with one.
  std::shared_ptr<platform::AudioDevice> audioDevice;
  // The system's language ("de"), shown on a first launch when the game has it; empty: English.
  std::string systemLanguage;
};

// Installs everything on the engine; the caller then loads the first scene.
void InstallGame(platform::Engine& engine, const GameOptions& options = {});

// The scene a launch starts on.
inline constexpr const char* kFirstScene = "MainMenuScreen";

}  // namespace sparkbot
