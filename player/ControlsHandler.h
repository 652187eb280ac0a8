// Puts the chosen on-screen layout (stored 1-based under "controls") into its object while the
// object is shown, and takes it away when hidden.
#pragma once

#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

class ControlsHandler : public platform::GameScript {
 public:
  std::vector<platform::Template> controls;
  platform::Ref<platform::GameObject> control;

  void OnActivated() override;
  void OnDeactivated() override;
  const char* TypeName() const override { return "ControlsHandler"; }
};
