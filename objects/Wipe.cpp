// The wipe object's short life.
#include "objects/Wipe.h"

#include "platform/core/Engine.h"

namespace Scripts::FallingObjects {

void Wipe::OnFirstFrame() {
  engine().Remove(gameObject, timeBeforeGetDestroyed);
}

}  // namespace Scripts::FallingObjects
