// The wipe button goes dim, and takes no presses, while the run has no wipe left.
#pragma once

#include "platform/core/GameScript.h"

class WipeButtonDim : public platform::GameScript {
 public:
  void OnFrame() override;
  const char* TypeName() const override { return "WipeButtonDim"; }
};
