// The delayed removal.
#include "objects/RemoveObjectAfterTime.h"

#include "platform/core/Engine.h"

namespace Scripts::FallingObjects {

void RemoveObjectAfterTime::OnCreated() {
  engine().Remove(gameObject, _time);
}

}  // namespace Scripts::FallingObjects
