// The element riding over the robot.
#include "player/UIFollowPlayer.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

void UIFollowPlayer::OnFirstFrame() {
  if (platform::GameObject* o = engine().FindWithTag("MainCamera"))
    camera = o->GetComponent<platform::Camera>();
  rectTransform = GetComponent<platform::RectTransform>();
}

void UIFollowPlayer::OnFrame() {
  platform::GameObject* pivot = playerPivot.Get();
  platform::Camera* cam = camera.Get();
  platform::RectTransform* rect = rectTransform.Get();
  // If the pivot, the camera or the rectangle is missing, the element keeps its last position.
  if (pivot == nullptr || cam == nullptr || rect == nullptr) return;
  const platform::Vec2 p = cam->WorldToScreenPoint(pivot->transform.Position());
  // The offset is added after the projection, so it is a distance on the screen and does not
  // change with the robot's distance from the camera.
  rect->SetPosition({p.x + offset.x, p.y + offset.y});
}
