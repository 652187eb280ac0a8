// The effects part of a scene: the "Global Volume" post-processing volume with its five effects
// and the stored graphics settings, the sound mix on the object tagged "SoundManager" (the
// music source), the button clicks; and, in a run, the music's pitch follower, the slow-motion
// look and the camera shake.
#pragma once

#include "platform/core/Engine.h"

namespace sparkbot {

// For a menu scene: the volume with the stored bloom and render scale, the mix with the stored
// levels (on the scene's music source when it has one), and a click on every button built so
// far. Adds nothing that needs a run.
void BuildSoundAndSettings(platform::Engine& engine);

// For "Endless", after the arena, player and menus parts: BuildSoundAndSettings, then the
// pitch follower on the music, the slow-motion look, the camera shake, and the settings page's
// post-processing slider moving the bloom.
void BuildEndlessEffects(platform::Engine& engine);

}  // namespace sparkbot
