// The effects part of the endless run: the settings every scene applies (the post-processing
// volume, the sound mix on the music source, the button clicks), then the music's pitch
// follower, the slow-motion look, the run's sound effects, the camera shake, and the settings page's
// post-processing slider moving the bloom.
#pragma once

#include "platform/core/Engine.h"
#include "scenes/endless/EndlessParts.h"

namespace sparkbot {

// After the arena, player and menus parts and the camera. The on-screen controls do not click.
void BuildEndlessEffects(platform::Engine& engine, const RunPlayer& player, const RunMenus& menus,
                         platform::GameObject* camera, GameManager* manager);

}  // namespace sparkbot
