// The wipe object: while it exists every falling object is wiped and the spawner holds back
// the dangerous and rare kinds. It removes itself shortly after it first runs.
#pragma once

#include "platform/core/GameScript.h"

namespace Scripts::FallingObjects {

class Wipe : public platform::GameScript {
 public:
  void OnFirstFrame() override;

  float timeBeforeGetDestroyed = 0.2f;  // scaled seconds

  const char* TypeName() const override { return "Wipe"; }
};

}  // namespace Scripts::FallingObjects
