// Colliders: shape parameters, their world bounds, and the hooks that put the shape into the
// simulation and take it out.
#include "platform/physics/Collider.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using namespace physics_detail;

namespace {
bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

Collider::~Collider() = default;

PhysicsWorld* Collider::World() {
  return gameObject != nullptr ? gameObject->engine().Service<PhysicsWorld>() : nullptr;
}

// Without a fixture there is nothing to rebuild: the new value stays in its field, and
// BuildFixture reads it when the collider is attached.
void Collider::ShapeChanged() {
  if (fixture_ == nullptr) return;
  if (PhysicsWorld* w = World()) w->ColliderChanged(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (fixture_ != nullptr) fixture_->SetSensor(trigger);
}

void Collider::SetOffset(Vec2 offset) {
  if (!Finite(offset)) {
    if (gameObject != nullptr)
      gameObject->engine().log.Write("physics: ignoring an invalid collider offset on \"" +
                                     gameObject->Path() + "\"");
    return;
  }
  offset_ = offset;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  // The negated comparison also turns NaN away, since every comparison with NaN is false; isfinite
  // then rejects infinity. A rejected value leaves the old one in place.
  if (!(friction >= 0.0f) || !std::isfinite(friction)) return;
  friction_ = friction;
  if (fixture_ != nullptr) fixture_->SetFriction(friction);
}

void Collider::SetBounciness(float bounciness) {
  if (!(bounciness >= 0.0f) || !std::isfinite(bounciness)) return;
  bounciness_ = bounciness;
  if (fixture_ != nullptr) fixture_->SetRestitution(bounciness);
}

void Collider::SetDensity(float density) {
  if (!(density >= 0.0f) || !std::isfinite(density)) return;
  density_ = density;
  if (fixture_ != nullptr) {
    fixture_->SetDensity(density);
    // Box2D does not update a body's mass when a fixture's density changes, so it has to be asked
    // to recompute it.
    fixture_->GetBody()->ResetMassData();
  }
}

Rigidbody2D* Collider::AttachedRigidbody() const {
  return record_ != nullptr ? record_->rigidbody : nullptr;
}

Bounds2D Collider::Bounds() const {
  const Transform& t = gameObject->transform;
  // Built by the same function as the fixture, so the bounds include the scaling and the minimum
  // extent the simulation uses.
  ScaledShape s = WorldImpl::ShapeFor(*this, t.LossyScale());
  Vec2 p;
  float radians = 0.0f;
  // A simulated collider answers with its body's pose, so a transform changed by a script shows
  // here only after the next push to the simulation.
  if (record_ != nullptr) {
    p = FromB2(record_->body->GetPosition());
    radians = record_->body->GetAngle();
  } else {
    p = t.Position();
    radians = t.Rotation() * kRadiansPerDegree;
  }
  float c = std::cos(radians);
  float sn = std::sin(radians);
  if (radians == 0.0f) {
    c = 1.0f;
    sn = 0.0f;
  }
  Bounds2D b;
  b.center = {p.x + c * s.center.x - sn * s.center.y, p.y + sn * s.center.x + c * s.center.y};
  if (shape_ == ColliderShape2D::Box) {
    // Half extents of the upright box around a turned one: half (1, 0.5) at 90 degrees gives ex
    // 0.5 and ey 1, so the size is (1, 2).
    float ex = std::fabs(c) * s.half.x + std::fabs(sn) * s.half.y;
    float ey = std::fabs(sn) * s.half.x + std::fabs(c) * s.half.y;
    b.size = {2.0f * ex, 2.0f * ey};
  } else {
    b.size = {2.0f * s.radius, 2.0f * s.radius};
  }
  return b;
}

void Collider::OnActivated() {
  if (PhysicsWorld* w = World()) {
    w->ActivateCollider(*this);
  } else if (!warnedNoWorld_) {
    warnedNoWorld_ = true;
    gameObject->engine().log.Write("physics: \"" + gameObject->Path() +
                                   "\" has a collider but no physics world is installed; it touches nothing");
  }
}

void Collider::OnDeactivated() {
  if (record_ == nullptr) return;
  if (PhysicsWorld* w = World()) w->DeactivateCollider(*this);
}

void Collider::OnRemoved() {
  // Called even without a record, because a collider whose body was removed may still stand in the
  // world's waiting list and must leave it too.
  if (PhysicsWorld* w = World()) w->RemoveCollider(*this);
}

void Collider::Describe(nlohmann::json& out) const {
  out["isTrigger"] = isTrigger_;
  out["offset"] = {offset_.x, offset_.y};
  if (shape_ == ColliderShape2D::Box) {
    out["size"] = {boxSize_.x, boxSize_.y};
  } else {
    out["radius"] = radius_;
  }
}

void BoxCollider2D::SetSize(Vec2 size) {
  // Zero passes: the stored size stays zero while ShapeFor raises the built shape to the smallest
  // extent. A refused size leaves the old shape untouched.
  if (!Finite(size) || size.x < 0.0f || size.y < 0.0f) {
    if (gameObject != nullptr)
      gameObject->engine().log.Write("physics: ignoring an invalid box size on \"" + gameObject->Path() +
                                     "\"");
    return;
  }
  boxSize_ = size;
  ShapeChanged();
}

void CircleCollider2D::SetRadius(float radius) {
  // As with boxes, a radius of zero is accepted and raised only in the built shape.
  if (!std::isfinite(radius) || radius < 0.0f) {
    if (gameObject != nullptr)
      gameObject->engine().log.Write("physics: ignoring an invalid circle radius on \"" + gameObject->Path() +
                                     "\"");
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

}  // namespace platform
