// The barrier check.
#include "objects/Lose.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace Scripts::FallingObjects {

void Lose::OnTriggerEntered(platform::Collider& other) {
  platform::GameObject* barrier = engine().FindWithTag("barrier");
  // The null test comes first, so nothing is written while no object carries the tag.
  if (barrier != nullptr && other.gameObject == barrier) engine().log.Write("You lost!");
}

}  // namespace Scripts::FallingObjects
