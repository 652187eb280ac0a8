// The layout choice's highlight.
#include "player/SetControlsMethod.h"

#include "platform/core/Engine.h"

void SetControlsMethod::ChangeControls(int controls) {
  engine().prefs().WriteInt("controls", controls);
  RefreshHighlight();
}

void SetControlsMethod::RefreshHighlight() {
  const int controls = engine().prefs().ReadInt("controls", 1);
  // Any other value leaves the highlight as it is.
  if (controls != 1 && controls != 2) return;
  if (platform::GameObject* b = buttonBg1.Get()) b->SetActive(controls == 1);
  if (platform::GameObject* b = buttonBg2.Get()) b->SetActive(controls == 2);
}
