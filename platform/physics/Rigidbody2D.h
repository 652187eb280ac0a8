// A physics body on a scene object: dynamic (moved by gravity, velocity and contacts), kinematic
// (moved only by its velocity and MovePosition) or static. The body's position is written back
// into the object's transform after each physics step; a script that moves the transform itself
// has the body follow before the next step.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Types.h"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct BodyRecord;
struct WorldImpl;
}  // namespace physics_detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// Everything a body is made with; also what the body keeps while it has no simulation body yet
// (before its first activation, or with no physics world installed).
struct Rigidbody2DDef {
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1.0f;
  bool fixedRotation = false;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  Vec2 velocity{};
  float angularVelocity = 0.0f;  // degrees per second, counter-clockwise
  bool bullet = false;           // continuous collision against other moving bodies
};

class Rigidbody2D : public Component {
 public:
  Rigidbody2D() = default;
  explicit Rigidbody2D(const Rigidbody2DDef& def) : def_(def) {}
  explicit Rigidbody2D(RigidbodyType2D type) { def_.bodyType = type; }
  ~Rigidbody2D() override;

  RigidbodyType2D BodyType() const { return def_.bodyType; }
  void SetBodyType(RigidbodyType2D type);
  float GravityScale() const { return def_.gravityScale; }
  void SetGravityScale(float scale);
  bool FixedRotation() const { return def_.fixedRotation; }
  void SetFixedRotation(bool fixed);

  // World units per second; a velocity set now is what the next step integrates.
  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocity);
  // Degrees per second, counter-clockwise.
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  // Where the body is in the simulation (equal to the transform right after a step).
  Vec2 Position() const;
  float Rotation() const;
  // Brings the body to `target` during the next physics step. A kinematic body travels there
  // (so what stands on it is carried along); dynamic and static bodies are placed there.
  void MovePosition(Vec2 target);
  float Mass() const;

  // True while the body takes part in the simulation.
  bool IsSimulated() const;

  void OnActivated() override;
  void OnDeactivated() override;
  void OnRemoved() override;
  void Describe(nlohmann::json& out) const override;
  const char* TypeName() const override { return "Rigidbody2D"; }

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;
  PhysicsWorld* World();

  Rigidbody2DDef def_;
  physics_detail::BodyRecord* record_ = nullptr;
  bool warnedNoWorld_ = false;
  bool gone_ = false;  // OnRemoved ran; colliders no longer join this body
};

}  // namespace platform
