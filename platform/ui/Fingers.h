// Fingers on the screen, delivered the one way the window and the scenario driver share: to the
// touchscreen device (the input actions read it) and to the UI's pointer events (buttons, the
// on-screen joystick and the d-pad react to it), queued for the next input step.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Types.h"
#include "platform/input/InputDevice.h"

namespace platform {

// One finger's change, in screen pixels from the bottom left. A non-finite position on a move
// or an end keeps the finger where it was; a finger that begins needs a finite one.
void DeliverFinger(Engine& engine, int fingerId, TouchPhase phase, Vec2 position);

// The driver's `touch ID began|moved|ended|canceled [X Y]` (checked as InputSystem's "touch"):
// the error text, empty on success.
std::string RunTouchCommand(Engine& engine, const std::vector<std::string>& args);

}  // namespace platform
