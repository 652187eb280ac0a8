// Collider shapes on scene objects: boxes and circles, solid or triggers. A collider joins the
// Rigidbody2D on its own object; without one it is static and follows its transform. A trigger
// overlaps instead of colliding and reports OnTriggerEntered to the scripts of both objects.
#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Types.h"

class b2Fixture;

namespace platform {

class PhysicsWorld;
class Rigidbody2D;
namespace physics_detail {
struct BodyRecord;
struct WorldImpl;
}  // namespace physics_detail

// An axis-aligned box in world units.
struct Bounds2D {
  Vec2 center{};
  Vec2 size{};
  Vec2 Min() const { return center - size * 0.5f; }
  Vec2 Max() const { return center + size * 0.5f; }
  Vec2 Extents() const { return size * 0.5f; }
};

enum class ColliderShape2D { Box, Circle };

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Centre of the shape relative to the object, in its local units (scaled with the object).
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  float Friction() const { return friction_; }
  void SetFriction(float friction);
  float Bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  float Density() const { return density_; }
  void SetDensity(float density);

  bool CompareTag(const std::string& tag) const {
    return gameObject != nullptr && gameObject->CompareTag(tag);
  }
  // The body this collider moves with, or null for a static collider.
  Rigidbody2D* AttachedRigidbody() const;
  // The world-space box around the shape as it stands now.
  Bounds2D Bounds() const;
  ColliderShape2D Shape() const { return shape_; }
  // True while the shape is part of the simulation (active, enabled, with a physics world).
  bool IsSimulated() const { return fixture_ != nullptr; }

  void OnActivated() override;
  void OnDeactivated() override;
  void OnRemoved() override;
  void Describe(nlohmann::json& out) const override;

 protected:
  Collider(ColliderShape2D shape, Vec2 offset, bool isTrigger)
      : shape_(shape), offset_(offset), isTrigger_(isTrigger) {}
  // Rebuilds the simulation shape after one of its parameters changed.
  void ShapeChanged();

  Vec2 boxSize_{1.0f, 1.0f};
  float radius_ = 0.5f;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;
  PhysicsWorld* World();

  ColliderShape2D shape_;
  Vec2 offset_;
  bool isTrigger_;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;
  float density_ = 1.0f;

  physics_detail::BodyRecord* record_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  // The shape as built into the simulation, after scaling; a transform scale change rebuilds
  // the shape only when these differ, so a mirrored sprite keeps its contacts.
  Vec2 builtHalf_{};
  Vec2 builtCenter_{};
  float builtRadius_ = 0.0f;
  bool warnedNoWorld_ = false;
};

class BoxCollider2D : public Collider {
 public:
  explicit BoxCollider2D(Vec2 size = {1.0f, 1.0f}, Vec2 offset = {}, bool isTrigger = false)
      : Collider(ColliderShape2D::Box, offset, isTrigger) {
    boxSize_ = size;
  }
  Vec2 Size() const { return boxSize_; }
  void SetSize(Vec2 size);
  const char* TypeName() const override { return "BoxCollider2D"; }
};

class CircleCollider2D : public Collider {
 public:
  explicit CircleCollider2D(float radius = 0.5f, Vec2 offset = {}, bool isTrigger = false)
      : Collider(ColliderShape2D::Circle, offset, isTrigger) {
    radius_ = radius;
  }
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  const char* TypeName() const override { return "CircleCollider2D"; }
};

}  // namespace platform
