// Fading a group of on-screen controls while the robot is under it.
#include "player/ClearOfRobot.h"

#include "platform/core/Engine.h"
#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

void ClearOfRobot::OnCreated() {
  // A canvas group already on the object is reused; one is added only when there is none.
  auto* group = GetComponent<platform::CanvasGroup>();
  if (group == nullptr) group = gameObject->AddComponent<platform::CanvasGroup>();
  group_ = group;
}

void ClearOfRobot::OnFrame() {
  platform::CanvasGroup* group = group_.Get();
  if (group == nullptr) return;
  // Searched for again on each frame until a robot is found.
  if (!robot_) robot_ = engine().FindWithTag("Player");
  const platform::GameObject* robot = robot_.Get();
  const platform::Camera* camera = platform::Camera::Main();
  // Cleared first, so a missing or inactive robot, or no main camera, leaves the controls unfaded
  // by it.
  robotUnder_ = false;
  if (robot != nullptr && camera != nullptr && robot->ActiveInHierarchy()) {
    const platform::Vec2 at = robot->transform.Position();
    // The robot's box on screen, from two of its corners.
    const platform::Vec2 a = camera->WorldToScreenPoint(at - platform::Vec2{kRobotRadius, kRobotRadius});
    const platform::Vec2 b = camera->WorldToScreenPoint(at + platform::Vec2{kRobotRadius, kRobotRadius});
    const std::uint64_t frame = engine().time.frameCount;
    const int w = engine().screen().Width(), h = engine().screen().Height();
    // A rectangle taken at frame 100 serves through 129 and is worked out again at 130. lastFrame_
    // moves only on frames that get this far, so a gap forces a new one, as does the starting
    // screen size of -1.
    if (w != screenW_ || h != screenH_ || frame != lastFrame_ + 1 || frame - rectFrame_ >= kRectFrames) {
      rect_ = platform::ResolveUiNode(gameObject).PixelRect();
      rectFrame_ = frame;
      screenW_ = w;
      screenH_ = h;
    }
    lastFrame_ = frame;
    const platform::Rect& r = rect_;
    // Boxes that only touch do not overlap: a group from x 100 to 300 is clear of a robot starting
    // at 300.
    robotUnder_ = a.x < r.x + r.width && b.x > r.x && a.y < r.y + r.height && b.y > r.y;
  }
  const auto* input = engine().Service<platform::InputSystem>();
  const platform::InputDevice* last = input != nullptr ? input->LastUsedDevice() : nullptr;
  // With no input system or no device used yet, both casts give null and the keys count as not in
  // use.
  keysInUse_ = dynamic_cast<const platform::Keyboard*>(last) != nullptr ||
               dynamic_cast<const platform::Gamepad*>(last) != nullptr;
  // Keys or a pad win over the robot: with both, the opacity is 0.08, not 0.3.
  group->alpha = keysInUse_ ? kAway : robotUnder_ ? kGhost : 1.0f;
}
