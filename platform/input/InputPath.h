// Control paths as bindings write them: "<Gamepad>/leftStick/x", "<Keyboard>/space", "*/{Back}".
// The device part is a layout in angle brackets (any layout of the device's chain matches) or
// "*" for any device. Each later part names a child control (name or alias), "*" takes every
// child, and "{Usage}" takes every control below with that usage.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class InputDevice;
class InputControl;

struct ControlPath {
  struct Part {
    enum class Kind { Name, Usage, Any } kind = Kind::Name;
    std::string text;
  };
  std::string layout;  // empty: any device
  std::vector<Part> parts;
};

// False with a readable reason when the text is not a control path.
bool ParseControlPath(std::string_view text, ControlPath& out, std::string& error);
// Whether the path's device part selects the device.
bool PathSelectsDevice(const ControlPath& path, const InputDevice& device);
// Appends the device's controls that the path selects.
void MatchControlPath(const ControlPath& path, const InputDevice& device, std::vector<InputControl*>& out);

}  // namespace platform
