// The gliding platform.
#include "platformer/MoveLeft.h"

#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody2D.h"

// The target starts at the body's position on the first frame that finds a body, then advances by
// frame time alone and is not read back.
void MoveLeft::OnCreated() {
  rb = GetComponent<platform::Rigidbody2D>();
}

void MoveLeft::OnFrame() {
  platform::Rigidbody2D* body = rb.Get();
  if (body == nullptr) return;
  if (!hasTarget_) {
    target_ = body->Position();
    hasTarget_ = true;
  }
  target_.x -= kSpeed * engine().time.deltaTime;
  body->MovePosition(target_);
}
