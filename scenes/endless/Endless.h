// The endless mode's scene, "Endless": a run of the game.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

void BuildEndless(platform::Engine& engine);

}  // namespace sparkbot
