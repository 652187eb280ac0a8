// The endless run's menus and displays: the score and highscore lines and the pause button of
// the in-run interface, the pause panel with its settings page and its restart and quit
// confirmations, and the death screen with the run's payout, highscore, restart and quit.
#pragma once

#include "platform/core/Engine.h"
#include "scenes/endless/EndlessParts.h"

namespace sparkbot {

// Adds to the scene being built, under the canvas, after the player's part has filled the in-run
// interface (the score lines and the pause button go over it): the pause hides that whole
// object and the death screen removes it from view. Gives the robot its explosion.
RunMenus BuildEndlessMenus(platform::Engine& engine, const RunCanvas& canvas, const Robot& robot);

}  // namespace sparkbot
