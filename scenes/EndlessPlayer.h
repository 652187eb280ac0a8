// The player's part of the "Endless" scene: the robot's movement, skin and invincibility, the
// two cosmetic catalogues, the backdrop with its scenery, music, ambient sound and video, and
// the in-run interface (hearts, health text, jump and wipe buttons, the three control methods).
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

// Adds to the scene being built, after the arena part has made the robot tagged "Player" (a
// plain robot is made when there is none).
void BuildEndlessPlayer(platform::Engine& engine);

}  // namespace sparkbot
