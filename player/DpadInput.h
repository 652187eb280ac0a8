// The d-pad control method: on-screen left and right buttons held down steer the robot; both
// at once cancel out.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class MovementScript;

class DpadInput : public platform::GameScript {
 public:
  platform::Ref<MovementScript> movement;
  bool leftDown = false;
  bool rightDown = false;

  void LeftDown() { leftDown = true; }
  void LeftUp() { leftDown = false; }
  void RightDown() { rightDown = true; }
  void RightUp() { rightDown = false; }

  void OnActivated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "DpadInput"; }
};
