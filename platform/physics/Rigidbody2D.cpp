// Rigidbody2D: reads and writes go straight to the simulation body once it exists, and to the
// definition it will be made from until then.
#include "platform/physics/Rigidbody2D.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using namespace physics_detail;

namespace {
const char* TypeText(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic:
      return "dynamic";
    case RigidbodyType2D::Kinematic:
      return "kinematic";
    case RigidbodyType2D::Static:
      return "static";
  }
  // Reached only when the value matches no enumerator, such as one cast from an integer.
  return "dynamic";
}
}  // namespace

// record_ is a raw pointer and is not freed here; the world is told to drop the body through
// OnRemoved.
Rigidbody2D::~Rigidbody2D() = default;

// Looked up on every call rather than cached. The result is null while the component has no
// object, so callers test it.
PhysicsWorld* Rigidbody2D::World() {
  return gameObject != nullptr ? gameObject->engine().Service<PhysicsWorld>() : nullptr;
}

// The new type goes into def_ first because BodySettingsChanged is handed only this component and
// has to find it there.
void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  def_.bodyType = type;
  if (record_ == nullptr) return;
  if (PhysicsWorld* w = World()) w->BodySettingsChanged(*this);
}

// A NaN or infinite scale is refused before def_ or the body changes, so both keep the last good
// value.
void Rigidbody2D::SetGravityScale(float scale) {
  if (!std::isfinite(scale)) {
    gameObject->engine().log.Write("physics: ignoring an invalid gravity scale on \"" + gameObject->Path() +
                                   "\"");
    return;
  }
  def_.gravityScale = scale;
  if (record_ != nullptr) record_->body->SetGravityScale(scale);
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
  def_.fixedRotation = fixed;
  if (record_ != nullptr) record_->body->SetFixedRotation(fixed);
}

// Gravity and contacts change the body's velocity during steps, so def_.velocity, the value last
// set here, may be out of date once a body exists.
Vec2 Rigidbody2D::Velocity() const {
  return record_ != nullptr ? FromB2(record_->body->GetLinearVelocity()) : def_.velocity;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
    gameObject->engine().log.Write("physics: ignoring an invalid velocity on \"" + gameObject->Path() + "\"");
    return;
  }
  def_.velocity = velocity;
  if (record_ != nullptr) record_->body->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::AngularVelocity() const {
  // Box2D works in radians: a body turning at 3.14 radians per second reads as about 180 degrees
  // per second.
  return record_ != nullptr ? record_->body->GetAngularVelocity() * kDegreesPerRadian : def_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  def_.angularVelocity = degreesPerSecond;
  if (record_ != nullptr) record_->body->SetAngularVelocity(degreesPerSecond * kRadiansPerDegree);
}

Vec2 Rigidbody2D::Position() const {
  return record_ != nullptr ? FromB2(record_->body->GetPosition()) : gameObject->transform.Position();
}

float Rigidbody2D::Rotation() const {
  return record_ != nullptr ? record_->body->GetAngle() * kDegreesPerRadian
                            : gameObject->transform.Rotation();
}

void Rigidbody2D::MovePosition(Vec2 target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y)) {
    gameObject->engine().log.Write("physics: ignoring a move to an invalid position on \"" +
                                   gameObject->Path() + "\"");
    return;
  }
  if (record_ == nullptr) {
    // Nothing simulates the object yet: placing it is all a move can mean.
    gameObject->transform.SetPosition(target);
    return;
  }
  // Only the request is stored, so Position() still gives the old place after this call. A second
  // move before the step replaces the first.
  record_->movePending = true;
  record_->moveTarget = target;
}

float Rigidbody2D::Mass() const {
  return record_ != nullptr ? record_->body->GetMass() : 0.0f;
}

// A record alone is not enough, since a body can exist while disabled.
bool Rigidbody2D::IsSimulated() const {
  return record_ != nullptr && record_->body->IsEnabled();
}

void Rigidbody2D::OnActivated() {
  if (PhysicsWorld* w = World()) {
    w->ActivateBody(*this);
  } else if (!warnedNoWorld_) {
    // The flag keeps an object that is switched on and off repeatedly from logging this each time.
    warnedNoWorld_ = true;
    gameObject->engine().log.Write(
        "physics: \"" + gameObject->Path() +
        "\" has a Rigidbody2D but no physics world is installed; it will not move");
  }
}

void Rigidbody2D::OnDeactivated() {
  if (record_ == nullptr) return;
  if (PhysicsWorld* w = World()) w->DeactivateBody(*this);
}

void Rigidbody2D::OnRemoved() {
  // Set before the early return so that it also holds for a body that never got a record, and is
  // already visible while RemoveBody runs.
  gone_ = true;
  if (record_ == nullptr) return;
  if (PhysicsWorld* w = World()) w->RemoveBody(*this);
}

void Rigidbody2D::Describe(nlohmann::json& out) const {
  Vec2 v = Velocity();
  out["bodyType"] = TypeText(def_.bodyType);
  out["velocity"] = {v.x, v.y};
  out["gravityScale"] = def_.gravityScale;
}

}  // namespace platform
