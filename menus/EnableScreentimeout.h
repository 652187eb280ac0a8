// Gives the screen's sleep timeout back to the system setting, so that outside a run the
// screen may dim and lock again.
#pragma once

#include "platform/core/GameScript.h"

class EnableScreentimeout : public platform::GameScript {
 public:
  void OnActivated() override;
  const char* TypeName() const override { return "EnableScreentimeout"; }
};
