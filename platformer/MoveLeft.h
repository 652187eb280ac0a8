// A platform that glides left at 3 world units a second by asking its body to move each frame;
// it lives until the scene is left.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {
class Rigidbody2D;
}

class MoveLeft : public platform::GameScript {
 public:
  platform::Ref<platform::Rigidbody2D> rb;

  static constexpr float kSpeed = 3.0f;

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "MoveLeft"; }

 private:
  // Where the body has been asked to be. Frames come faster than physics steps (120 against
  // 50 a second), and a request made from the body's own place would overwrite the one before
  // it: the platform would crawl at 1.25 units a second.
  platform::Vec2 target_{};
  bool hasTarget_ = false;
};
