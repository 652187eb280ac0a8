// What every falling object does with its speed and its ends.
#include "objects/CandyBehaviour.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody2D.h"
#include "run/GameManager.h"

namespace Scripts::FallingObjects {

void CandyBehaviour::OnCreated() {
  GameManager* manager = GameManager::Instance();
  auto* body = GetComponent<platform::Rigidbody2D>();
  if (manager == nullptr || body == nullptr) return;
  // Sampled once: the object keeps this speed however fast the run becomes.
  body->SetVelocity(platform::Vec2{0.0f, -1.0f} * (_fallSpeed * manager->gameSpeed));
}

bool CandyBehaviour::HasEnded() const {
  return gameObject->IsPendingRemoval() || gameObject->IsRemoved();
}

void CandyBehaviour::OnTriggerEntered(platform::Collider& other) {
  // Every kind's ends talk to the run's manager; without one nothing is acted on.
  GameManager* manager = GameManager::Instance();
  if (HasEnded() || manager == nullptr) return;
  if (other.CompareTag("Floor")) {
    Floor();
    Ended.Raise(*this, End::Floor);
    // Every kind removes itself on the floor, so nothing else can happen to it.
    return;
  }
  if (!manager->GameOver() && other.CompareTag("Player")) {
    HitPlayer();
    RemoveSelf();
    Ended.Raise(*this, End::Caught);
  }
}

void CandyBehaviour::OnFrame() {
  if (HasEnded() || GameManager::Instance() == nullptr) return;
  if (engine().FindWithTag("wipe") != nullptr) {
    Wiped();
    RemoveSelf();
    Ended.Raise(*this, End::Wiped);
  }
}

void CandyBehaviour::Effect(const platform::Template& effect, float rotation) const {
  engine().Instantiate(effect, transform().Position(), rotation);
}

void CandyBehaviour::RemoveSelf() {
  engine().Remove(gameObject);
}

void CandyBehaviour::Describe(nlohmann::json& out) const {
  out["_fallSpeed"] = _fallSpeed;
}

}  // namespace Scripts::FallingObjects
