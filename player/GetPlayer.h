// What the on-screen jump and wipe buttons call: the robot's jump and its wipe bomb. The hold
// left / right handlers keep a direction that nothing moves by; no layout depends on them.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class GetPlayer : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> player;

  void Jump();
  void Wipe();

  void SetHoldingLeft(bool holding) { holdingLeft = holding; }
  void SetHoldingRight(bool holding) { holdingRight = holding; }
  void SetMovementDir(float direction) { movementDir = direction; }
  float MovementDir() const { return movementDir; }

  void OnFirstFrame() override;
  void OnFrame() override;
  const char* TypeName() const override { return "GetPlayer"; }

 private:
  bool holdingLeft = false;
  bool holdingRight = false;
  float movementDir = 0.0f;
};
