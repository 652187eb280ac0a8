// The platformer mode's scene, "Platformer".
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

void BuildPlatformer(platform::Engine& engine);

}  // namespace sparkbot
