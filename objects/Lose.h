// Writes "You lost!" when the object tagged "barrier" enters this object's trigger.
#pragma once

#include "platform/core/GameScript.h"

namespace Scripts::FallingObjects {

class Lose : public platform::GameScript {
 public:
  void OnTriggerEntered(platform::Collider& other) override;

  const char* TypeName() const override { return "Lose"; }
};

}  // namespace Scripts::FallingObjects
