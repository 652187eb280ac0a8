// Keeps an interface element pinned over a point of the robot on the screen, every frame. When
// that point is gone (the robot removed at the end of a run) the element stays where it was.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {
class Camera;
class RectTransform;
}  // namespace platform

class UIFollowPlayer : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> playerPivot;  // the point of the robot that is followed
  platform::Ref<platform::Camera> camera;
  platform::Ref<platform::RectTransform> rectTransform;
  platform::Vec2 offset{};  // screen pixels from the pivot's point

  void OnFirstFrame() override;
  void OnFrame() override;
  const char* TypeName() const override { return "UIFollowPlayer"; }
};
