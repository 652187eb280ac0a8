// Private to platform/physics: the Box2D side of the world, one record per simulation body, and
// the contact listener that collects trigger overlaps during a step.
#pragma once

#include <memory>
#include <vector>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace platform::physics_detail {

inline constexpr float kDegreesPerRadian = 57.295779513082320876f;
inline constexpr float kRadiansPerDegree = 0.017453292519943295770f;

inline b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}

// One simulation body: the body of a Rigidbody2D, or the static body that carries the colliders
// of an object without one.
struct BodyRecord {
  b2Body* body = nullptr;
  GameObject* object = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // null for the static body of plain colliders
  std::vector<Collider*> colliders;
  // The transform as last exchanged with the body; a difference before a step means a script
  // moved the object.
  Vec2 syncedPosition{};
  float syncedRotation = 0.0f;
  Vec2 syncedScale{1.0f, 1.0f};
  bool movePending = false;
  Vec2 moveTarget{};
  bool restoreVelocity = false;  // a kinematic MovePosition borrowed the velocity for one step
  b2Vec2 velocityBeforeMove{0.0f, 0.0f};
  std::size_t slot = 0;  // index in WorldImpl::records
};

struct PendingContact {
  Ref<Collider> a;
  Ref<Collider> b;
};

// The shape of a collider as the simulation holds it, scaled by its object.
struct ScaledShape {
  Vec2 half{};    // box half extents
  Vec2 center{};  // relative to the body
  float radius = 0.0f;
};

// Pairs of layers whose colliders never meet: the pair is never made, so neither the
// narrow phase nor a trigger call ever happens for it.
struct LayerFilter : b2ContactFilter {
  std::uint32_t ignored[32] = {};  // bit b of ignored[a]: layers a and b do not collide
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

struct WorldImpl : b2ContactListener {
  explicit WorldImpl(Engine& e);
  ~WorldImpl() override;

  void BeginContact(b2Contact* contact) override;
  LayerFilter layerFilter;

  BodyRecord* CreateRecord(GameObject* object, Rigidbody2D* rb);
  void DestroyRecord(BodyRecord* record);
  BodyRecord* StaticRecordOf(GameObject* object);
  BodyRecord* EnsureBodyRecord(Rigidbody2D& rb);
  void ApplyBodySettings(BodyRecord& r, const Rigidbody2DDef& def);

  // Puts a collider's shape on the body it belongs to now (its object's Rigidbody2D if enabled,
  // else the object's static body), moving it off another body if needed.
  void AttachCollider(Collider& c);
  void DetachCollider(Collider& c);
  void AttachActiveColliders(GameObject* object);
  void BuildFixture(BodyRecord& r, Collider& c);
  static ScaledShape ShapeFor(const Collider& c, Vec2 scale);
  void DestroyFixture(Collider& c);
  // Attaches the colliders left without a body (their body was removed) that are still active.
  void AttachWaiting();

  void PushTransforms(float dt);
  void PullTransforms();
  void Rescale(BodyRecord& r);
  void Dispatch();
  void Deliver(const Ref<Collider>& receiver, const Ref<Collider>& other);
  bool PassesFilter(b2Fixture* f, std::uint32_t mask, bool hitTriggers) const;
  void Query(const b2AABB& box);

  Engine* engine;
  b2World world;
  std::vector<std::unique_ptr<BodyRecord>> records;
  std::vector<PendingContact> contacts;     // collected during the step
  std::vector<PendingContact> dispatching;  // being delivered after it
  std::vector<Ref<Collider>> waiting;
  std::vector<b2Fixture*> queryScratch;
  std::size_t steps = 0;
};

}  // namespace platform::physics_detail
