// The two layout choices of the settings: stores the pick and highlights the chosen one.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class SetControlsMethod : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> buttonBg1;
  platform::Ref<platform::GameObject> buttonBg2;

  // Called by the choice buttons with 1 or 2.
  void ChangeControls(int controls);

  void OnActivated() override { RefreshHighlight(); }
  const char* TypeName() const override { return "SetControlsMethod"; }

 private:
  void RefreshHighlight();
};
