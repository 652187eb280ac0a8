// The camera's two shakes, for the scene to bind to interface or animation events: a strong
// one and a lesser one, each an animation of the camera's controller.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
}

class shake : public platform::GameScript {
 public:
  platform::Ref<platform::Animator> camAnim;

  void CamShake();
  void LessCamShake();

  const char* TypeName() const override { return "shake"; }
};
