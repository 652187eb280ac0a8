// The control-method drop-down.
#include "player/ControlsSelector.h"

#include "platform/core/Engine.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Selectable.h"

void ControlsSelector::OnActivated() {
  index = engine().prefs().ReadInt("controlMethod", 0);
  // Showing the stored choice is not a pick, so it must not write it back.
  if (platform::Dropdown* d = controlsDropdown.Get()) d->SetValueWithoutNotify(index);
  ShowConfigure(index == 0);
}

void ControlsSelector::SelectControlMethod(int newIndex) {
  engine().prefs().WriteInt("controlMethod", newIndex);
  index = newIndex;
  ShowConfigure(newIndex == 0);
}

void ControlsSelector::ShowConfigure(bool show) {
  if (platform::Button* b = configureButton.Get()) b->gameObject->SetActive(show);
}
