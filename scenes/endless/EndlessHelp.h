// The endless run's help for new players: the two-page help screen that freezes the first runs
// before any death, and the first run's timed instruction texts.
#pragma once

#include "platform/core/Engine.h"
#include "scenes/endless/EndlessParts.h"

namespace sparkbot {

// Adds both under the canvas: "Canvas/FirstTimeScreen" and "Canvas/FirstTimeScreenP2" (hidden
// until needed) and "Canvas/TutorialHints" with its texts. Comes after the player's part and the
// menus, whose jump, wipe and pause buttons the tutorial holds back, and after the game manager,
// whose tutorial flag it reads when it activates.
void BuildEndlessHelp(platform::Engine& engine, const RunCanvas& canvas, const RunPlayer& player,
                      const RunMenus& menus);

}  // namespace sparkbot
