// Half speed, every frame.
#include "objects/PermSlowMo.h"

#include "platform/core/Engine.h"

void PermSlowMo::OnFrame() {
  platform::Time& time = engine().time;
  // Set anew each frame, so another script's change lasts only until the next call.
  time.timeScale = kScale;
  time.fixedDeltaTime = time.timeScale * kStepFactor;
}
