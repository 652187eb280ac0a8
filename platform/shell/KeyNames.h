// The names the input devices give SDL's keys and controller buttons: the keyboard's "space",
// "leftArrow", "digit1", a pad's "buttonSouth", "dpad/up". The binding asset names controls by
// them, so a key missing here is a key the game never sees.
#pragma once

#include <SDL.h>

#include "platform/input/InputDevice.h"

namespace platform {

// The keyboard control of a key, or null for a key the keyboard device does not have.
const char* KeyName(SDL_Scancode key);
// The gamepad control of a controller button, or null for a button the gamepad device does not
// have (the guide button, paddles).
const char* PadButtonName(Uint8 button);
// The layout a controller's type is shown as (its button glyphs and words).
GamepadType PadTypeOf(SDL_GameControllerType type);

}  // namespace platform
