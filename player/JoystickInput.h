// The on-screen joystick control method: half the knob's travel already gives full speed.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class MovementScript;
namespace platform {
class OnScreenJoystick;
}

class JoystickInput : public platform::GameScript {
 public:
  platform::Ref<platform::OnScreenJoystick> joystick;
  platform::Ref<MovementScript> movement;

  // The movement value of a horizontal deflection in [-1, 1].
  static float ValueOf(float horizontal);

  void OnActivated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "JoystickInput"; }
};
