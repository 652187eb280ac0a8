// The game's scenes, registered in build order: 0 "MainMenuScreen", 1 "Endless", 2 "Platformer".
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

void RegisterScenes(platform::Engine& engine);

void BuildMainMenuScreen(platform::Engine& engine);
void BuildPlatformer(platform::Engine& engine);

}  // namespace sparkbot
