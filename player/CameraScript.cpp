// The camera fit.
#include "player/CameraScript.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

void CameraScript::FixAspectRatio() {
  platform::SpriteRenderer* picture = arena.Get();
  platform::Camera* camera = platform::Camera::Main();
  if (picture == nullptr || camera == nullptr) return;
  auto& screen = engine().screen();
  if (screen.Height() <= 0) return;
  float screenRatio = static_cast<float>(screen.Width()) / static_cast<float>(screen.Height());
  platform::Rect bounds = picture->Bounds();
  if (bounds.width <= 0.0f || bounds.height <= 0.0f) return;
  float arenaRatio = bounds.width / bounds.height;
  if (screenRatio >= arenaRatio) {
    // The arena's full height fills the screen; extra width shows beside it.
    camera->orthographicSize = bounds.height * 0.5f;
  } else {
    // The arena's full width fills the screen; extra height shows above and below it.
    camera->orthographicSize = (arenaRatio / screenRatio) * (bounds.height * 0.5f);
  }
}
