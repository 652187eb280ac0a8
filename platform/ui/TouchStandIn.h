// A key that presses an on-screen control as a finger would. A control that carries a
// TouchStandIn named "jump" is pressed, through the event system, at its centre while the
// desktop's jump key (or a pad's south button) is held: whatever lies on top there (a pause
// page, a help panel) takes the touch instead, a hidden control is not pressed, and the
// control's own click runs on the release, exactly as for a finger. It binds nothing in the
// input actions.
//
// A stand-in with an `onRelease` action is a last resort for a control that a scene hides while
// the key must keep its promise (the first run holds its jump button back): it serves only while
// no ordinary stand-in of its name shows, touches nothing itself, and runs its action on the
// key's release, unless a page on top would take a finger at its place; then that page gets the
// touch, as it would from a finger.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace platform {

class Engine;
class EventSystem;

class TouchStandIn : public Component {
 public:
  TouchStandIn() = default;
  explicit TouchStandIn(std::string name) : name(std::move(name)) {}

  std::string name;                 // what the shell asks for, "jump"
  std::function<void()> onRelease;  // set on a last resort only

  const char* TypeName() const override { return "TouchStandIn"; }
};

// The pointer id of the stand-in touches; far from the fingers' and the mouse's.
inline constexpr int kStandInPointerId = 2000000;

// Puts the stand-in finger down on the active control named `name` (false when none is
// showing, nor a last resort), or lifts it where it went down. A second press while held, or a
// release with nothing held, changes nothing.
class TouchStandIns {
 public:
  bool Press(Engine& engine, EventSystem& ui, std::string_view name);
  void Release(EventSystem& ui, std::string_view name);

 private:
  std::string held_;
  Ref<TouchStandIn> direct_;  // the last resort held, when it touched nothing
};

}  // namespace platform
