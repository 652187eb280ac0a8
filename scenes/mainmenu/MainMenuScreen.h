// The "MainMenuScreen" scene: the game's home. The home page and every page it opens are
// objects of this one scene, shown and hidden by MainMenu; the launch counter, the catalogues
// the loading overlay waits for, and the launch-long achievement queue and play-time counter
// live here too.
//
// A new page: a builder `GameObject* AddXPage(Engine&, GameObject* canvas, MainMenu*)` in
// MainMenuScreen.cpp (or a file of its own in this folder when it is large, as ShopPage is),
// built from the kit (scenes/kit/Kit.h), called from BuildMainMenuScreen and given to MainMenu.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

void BuildMainMenuScreen(platform::Engine& engine);

}  // namespace sparkbot
