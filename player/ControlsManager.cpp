// The one active control method.
#include "player/ControlsManager.h"

#include <string>

#include "platform/core/Engine.h"

void ControlsManager::RefreshControls() {
  constexpr int kMethods = 3;
  for (int i = 0; i < kMethods && i < static_cast<int>(controlMethods.size()); ++i) {
    if (platform::GameObject* o = controlMethods[static_cast<std::size_t>(i)].Get()) o->SetActive(false);
  }
  int index = engine().prefs().ReadInt("controlMethod", 0);
  if (index < 0 || index >= kMethods) {
    // Nothing in the game writes such a value; a damaged store still gets a working control.
    engine().log.Write("stored \"controlMethod\" " + std::to_string(index) +
                       " is not 0, 1 or 2; using 0 (tilt)");
    index = 0;
  }
  if (index < static_cast<int>(controlMethods.size())) {
    if (platform::GameObject* o = controlMethods[static_cast<std::size_t>(index)].Get()) o->SetActive(true);
  }
}
