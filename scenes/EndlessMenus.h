// The endless run's menus and displays: the score and highscore lines and the pause button of
// the in-run interface, the pause panel with its settings page and its restart and quit
// confirmations, and the death screen with the run's payout, highscore, restart and quit.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

// Adds to the scene being built, under the object named "Canvas" (made when missing). The
// in-run interface is "Canvas/RunInterface": the player's part builds the controls and hearts
// there, so this comes after it; the pause hides that whole object and the death screen
// removes it from view. Gives the robot tagged "Player", when there is one, its explosion.
void BuildEndlessMenus(platform::Engine& engine);

}  // namespace sparkbot
