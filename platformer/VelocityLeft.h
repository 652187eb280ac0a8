// A platform driven left at 3 world units a second through its body's velocity, set every
// physics step; it removes itself 20 seconds after its first frame.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Rigidbody2D;
}

class VelocityLeft : public platform::GameScript {
 public:
  platform::Ref<platform::Rigidbody2D> rb;

  static constexpr float kSpeed = 3.0f;
  static constexpr float kLifetime = 20.0f;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  const char* TypeName() const override { return "VelocityLeft"; }
};
