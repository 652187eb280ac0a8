// The player's part of the "Endless" scene: the robot's movement, skin and invincibility, the
// two cosmetic catalogues, the backdrop with its scenery, music, ambient sound and video, and
// the in-run interface (hearts, health text, jump and wipe buttons, the three control methods).
#pragma once

#include "platform/core/Engine.h"
#include "scenes/endless/EndlessParts.h"

namespace sparkbot {

// Adds to the scene being built: dresses the arena's robot and fills the in-run interface.
RunPlayer BuildEndlessPlayer(platform::Engine& engine, const Robot& robot, const RunCanvas& canvas);

}  // namespace sparkbot
