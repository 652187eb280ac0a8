// Lakrits's ends, and what it does to a SurDodSkalle in its way.
#include "objects/Lakrits.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "run/GameManager.h"

namespace Scripts::FallingObjects {

void Lakrits::OnTriggerEntered(platform::Collider& other) {
  if (HasEnded()) return;
  CandyBehaviour::OnTriggerEntered(other);
  if (HasEnded() || !other.CompareTag("surdodskalle")) return;
  // A SurDodSkalle that already ended this frame (caught, floored) keeps its own end.
  auto* victim = other.gameObject->GetComponent<CandyBehaviour>();
  if (victim != nullptr && victim->HasEnded()) return;
  engine().Remove(other.gameObject);
  Effect(explode);
  RemoveSelf();
}

void Lakrits::HitPlayer() {
  GameManager::Instance()->HealthSystem().TakeDamage(1);
  Effect(explode);
}

void Lakrits::Floor() {
  Effect(explode);
  RemoveSelf();
}

void Lakrits::Wiped() {}

}  // namespace Scripts::FallingObjects
