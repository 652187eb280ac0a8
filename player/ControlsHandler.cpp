// The on-screen layout instance.
#include "player/ControlsHandler.h"

#include <string>

#include "platform/core/Engine.h"

// Turns the stored number into a list index, makes that layout on activation and removes it on
// deactivation.
void ControlsHandler::OnActivated() {
  if (controls.empty()) return;
  const int stored = engine().prefs().ReadInt("controls", 1);
  int index = stored - 1;
  // With three layouts, stored 3 gives index 2, while 0 or 4 falls outside and gives the first.
  if (index < 0 || index >= static_cast<int>(controls.size())) {
    engine().log.Write("stored \"controls\" " + std::to_string(stored) + " names no layout; using layout 1");
    index = 0;
  }
  control = engine().InstantiateLocal(controls[static_cast<std::size_t>(index)], gameObject);
}

void ControlsHandler::OnDeactivated() {
  if (platform::GameObject* c = control.Get()) engine().Remove(c);
  control.Reset();
}
