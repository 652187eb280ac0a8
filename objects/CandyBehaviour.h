// The base of every falling object: gives the body its fall speed once, at creation, and sorts
// out the object's three ends (caught by the player, reaching the floor, wiped) for the kind to
// act on.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/GameScript.h"
#include "platform/core/Template.h"
#include "platform/core/Types.h"

namespace platform {
class Collider;
}

namespace Scripts::FallingObjects {

class CandyBehaviour : public platform::GameScript {
 public:
  void OnCreated() override;
  void OnFrame() override;

  // Base fall speed in world units per scaled second, before the run's speed factor.
  float _fallSpeed = 1.0f;

  // An object has one end: once caught, floored or wiped (or destroyed by a Lakrits) it is
  // on its way out, and a second contact or a wipe in the same frame changes nothing.
  bool HasEnded() const;

  // How an object ended, told to everyone listening (the run's sound effects) after the kind
  // has acted on it. A Lakrits clearing a SurDodSkalle in its way ends neither this way.
  enum class End { Caught, Floor, Wiped };
  static inline platform::Event<const CandyBehaviour&, End> Ended;

  const char* TypeName() const override { return "CandyBehaviour"; }
  void Describe(nlohmann::json& out) const override;

 protected:
  // Public in the script base so the physics world can call it; kinds extend it here.
  void OnTriggerEntered(platform::Collider& other) override;
  virtual void HitPlayer() = 0;
  virtual void Wiped() = 0;
  virtual void Floor() = 0;

  // A copy of an effect template at this object's position (no rotation unless given).
  void Effect(const platform::Template& effect, float rotation = 0.0f) const;
  void RemoveSelf();
};

}  // namespace Scripts::FallingObjects
