// The endless run's help for new players: the two-page help screen that freezes the first runs
// before any death, and the first run's timed instruction texts.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

// Adds both under the scene's "Canvas" (made when missing): "Canvas/FirstTimeScreen" and
// "Canvas/FirstTimeScreenP2" (hidden until needed) and "Canvas/TutorialHints" with its texts.
// Comes after the player's part and the menus, whose jump, wipe and pause buttons the tutorial
// holds back, and after the game manager, whose tutorial flag it reads when it activates.
void BuildEndlessHelp(platform::Engine& engine);

}  // namespace sparkbot
