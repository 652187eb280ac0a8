// The settings' choice of control method: the drop-down shows the stored one, a pick stores
// it, and the configure button of the tilt settings shows only for tilt.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class Dropdown;
}  // namespace platform

class ControlsSelector : public platform::GameScript {
 public:
  int index = 0;
  platform::Ref<platform::Dropdown> controlsDropdown;
  platform::Ref<platform::Button> configureButton;

  // Called with the drop-down's pick.
  void SelectControlMethod(int newIndex);

  void OnActivated() override;
  const char* TypeName() const override { return "ControlsSelector"; }

 private:
  void ShowConfigure(bool show);
};
