// The joystick's value.
#include "player/JoystickInput.h"

#include <algorithm>

#include "platform/ui/OnScreenJoystick.h"
#include "player/FindPlayer.h"

float JoystickInput::ValueOf(float horizontal) {
  // A deflection of 0.25 gives 0.5, and anything from 0.5 up gives 1.
  return std::clamp(2.0f * horizontal, -1.0f, 1.0f);
}

void JoystickInput::OnActivated() {
  movement = player_detail::FindPlayerMovement(engine());
}

void JoystickInput::OnFrame() {
  const platform::OnScreenJoystick* stick = joystick.Get();
  MovementScript* m = movement.Get();
  if (m == nullptr) return;
  // A missing stick counts as centred, so the robot stops instead of keeping its last speed.
  m->MovementFunction(ValueOf(stick != nullptr ? stick->Horizontal() : 0.0f));
}
