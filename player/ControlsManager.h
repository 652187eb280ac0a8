// Activates the control method chosen in the settings and deactivates the other two, at the
// start of the run and whenever asked again.
#pragma once

#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class ControlsManager : public platform::GameScript {
 public:
  // Index 0 tilt, 1 on-screen joystick, 2 d-pad.
  std::vector<platform::Ref<platform::GameObject>> controlMethods;

  void RefreshControls();

  void OnFirstFrame() override { RefreshControls(); }
  const char* TypeName() const override { return "ControlsManager"; }
};
