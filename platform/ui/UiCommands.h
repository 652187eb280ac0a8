// UI actions by object path, for the scenario driver and end-to-end tests: click a button,
// set a slider, pick a drop-down entry, flip a toggle, enter text. Each acts only on an
// active control that accepts input, and otherwise says why not.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace platform {

struct UiCommandResult {
  bool ok = true;
  std::string error;  // set when !ok: what was wrong, naming the path
  explicit operator bool() const { return ok; }
};

// Clicks the Button (or flips the Toggle) at a path like "Canvas/PausePanel/Resume".
UiCommandResult ClickByPath(Engine& engine, const std::string& path);

// Sets the value of the control at a path as the player would, so its listeners hear it:
// a Slider takes a number, a Dropdown an option index or an option's text, a Toggle
// "true"/"false", an InputField any text (then its edit ends, as on confirming).
UiCommandResult SetValueByPath(Engine& engine, const std::string& path, const std::string& value);

}  // namespace platform
