// Fingers to the touchscreen and to the UI.
#include "platform/ui/Fingers.h"

#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"

namespace platform {

// Each finger change goes first to the touchscreen device, when one exists, and then to the UI
// event system as a pointer call with the same finger id. The two are independent, so a missing
// touchscreen does not stop the UI from getting the change. RunTouchCommand turns checked text
// arguments into the same call, so a scripted touch takes this path too.
void DeliverFinger(Engine& engine, int fingerId, TouchPhase phase, Vec2 position) {
  if (auto* input = engine.Service<InputSystem>()) {
    if (auto* screen = input->First<Touchscreen>()) screen->QueueTouch(fingerId, phase, position);
  }
  EventSystem* ui = engine.Service<EventSystem>();
  if (ui == nullptr) return;
  switch (phase) {
    case TouchPhase::Began:
      ui->PointerDown(position, fingerId);
      break;
    case TouchPhase::Moved:
      ui->PointerMove(position, fingerId);
      break;
    case TouchPhase::Ended:
      ui->PointerUp(position, fingerId);
      break;
    case TouchPhase::Canceled:
      ui->PointerCancel(fingerId);
      break;
    case TouchPhase::None:
    case TouchPhase::Stationary:
      break;
  }
}

std::string RunTouchCommand(Engine& engine, const std::vector<std::string>& args) {
  if (std::string e = InputSystem::CheckCommand("touch", args); !e.empty()) return e;
  auto* input = engine.Service<InputSystem>();
  auto* screen = input != nullptr ? input->First<Touchscreen>() : nullptr;
  if (screen == nullptr) return "no touchscreen is connected";
  // Reading comes after the check has passed and needs the device's screen size, so a missing
  // touchscreen is an error here although DeliverFinger tolerates one.
  const InputSystem::TouchCommand touch = InputSystem::ReadTouchCommand(args, screen->screenSize);
  DeliverFinger(engine, touch.touchId, touch.phase, touch.position);
  return {};
}

}  // namespace platform
