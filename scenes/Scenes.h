// The game's scenes, registered in build order: 0 "MainMenuScreen", 1 "Endless", 2 "Platformer".
// Each scene's builder lives in its own folder: scenes/mainmenu, scenes/endless, scenes/platformer.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

void RegisterScenes(platform::Engine& engine);

}  // namespace sparkbot
