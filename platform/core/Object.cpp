// Objects, components and transforms.
#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace platform {

// Implements the object tree and its transforms. World position, rotation and scale are not
// stored: each call works them out from the local values by recursing through the parents, so a
// moved parent carries its children without any update. Changes to activity, parent, enabled state
// or components are recorded here first and then reported to the Engine.
LifeWatch WatchLife(const GameObject* object) {
  return object->Life();
}
LifeWatch WatchLife(const Component* component) {
  return component->Life();
}

namespace {
Vec2 Rotate(Vec2 v, float degrees) {
  // Returning early keeps unrotated points exact, free of rounding. Positive angles turn x towards
  // y: (1, 0) by 90 degrees gives (0, 1).
  if (degrees == 0.0f) return v;
  double r = degrees * std::numbers::pi / 180.0;
  auto c = static_cast<float>(std::cos(r));
  auto s = static_cast<float>(std::sin(r));
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// --- Transform ---

Vec2 Transform::TransformPoint(Vec2 local) const {
  // The order is scale, rotate, then move: with scale 2, rotation 90 and position (5, 5), local
  // (1, 0) becomes (2, 0), then (0, 2), then (5, 7).
  Vec2 scale = LossyScale();
  Vec2 p = Rotate({local.x * scale.x, local.y * scale.y}, Rotation());
  return Position() + p;
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  // Undoes TransformPoint in reverse order: move, rotate back, divide by scale. An axis scaled to
  // 0 has no inverse, so its coordinate is given as 0 instead of dividing by zero.
  Vec2 scale = LossyScale();
  Vec2 p = Rotate(world - Position(), -Rotation());
  return {scale.x != 0.0f ? p.x / scale.x : 0.0f, scale.y != 0.0f ? p.y / scale.y : 0.0f};
}

Vec2 Transform::Position() const {
  GameObject* parent = gameObject != nullptr ? gameObject->Parent() : nullptr;
  if (parent == nullptr) return localPosition;
  return parent->transform.TransformPoint(localPosition);
}

void Transform::SetPosition(Vec2 world) {
  GameObject* parent = gameObject != nullptr ? gameObject->Parent() : nullptr;
  localPosition = parent == nullptr ? world : parent->transform.InverseTransformPoint(world);
}

float Transform::Rotation() const {
  GameObject* parent = gameObject != nullptr ? gameObject->Parent() : nullptr;
  // Angles are summed without wrapping, so 270 under a parent at 180 gives 450.
  return parent == nullptr ? localRotation : parent->transform.Rotation() + localRotation;
}

void Transform::SetRotation(float worldDegrees) {
  GameObject* parent = gameObject != nullptr ? gameObject->Parent() : nullptr;
  localRotation = parent == nullptr ? worldDegrees : worldDegrees - parent->transform.Rotation();
}

Vec2 Transform::LossyScale() const {
  GameObject* parent = gameObject != nullptr ? gameObject->Parent() : nullptr;
  if (parent == nullptr) return localScale;
  Vec2 ps = parent->transform.LossyScale();
  // Scales multiply axis by axis and ignore any rotation between parent and child.
  return {ps.x * localScale.x, ps.y * localScale.y};
}

// --- Component ---

Component::Component() : life_(std::make_shared<LifeToken>()) {}
Component::~Component() = default;

Engine& Component::engine() const {
  return gameObject->engine();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is stored even before the component is attached, but the engine is told only when
  // there is an object to reach it through and the component has not been removed.
  if (gameObject != nullptr && !removed_) gameObject->engine().EnableChanged(this);
}

bool Component::IsActiveAndEnabled() const {
  return !removed_ && enabled_ && gameObject != nullptr && gameObject->ActiveInHierarchy();
}

void Component::Describe(nlohmann::json& /*out*/) const {}

// --- GameObject ---

GameObject::GameObject(Engine* engine, std::string n, std::uint64_t serial)
    : name(std::move(n)), engine_(engine), life_(std::make_shared<LifeToken>()), serial_(serial) {
  // The transform and tag find their object through these back pointers; a Transform without one
  // treats its local values as world values.
  transform.gameObject = this;
  tag.owner_ = this;
}

void Tag::Retagged(GameObject& owner, const std::string& before) {
  owner.engine_->Retag(&owner, before);
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || removed_) return;
  activeSelf_ = active;
  engine_->ActivateTree(this);
}

GameObject* GameObject::FindChild(const std::string& childName) const {
  // Looks at direct children only; among equal names the earliest in the list wins.
  for (GameObject* c : children_) {
    if (c->name == childName) return c;
  }
  return nullptr;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this || removed_) return;
  // Climbs from the new parent to its root. With A above B above C, putting A under C meets A
  // again and is refused without a change; such a loop would make the recursive transform calls
  // endless.
  for (GameObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  // The world pose depends on parent_, so it has to be read before the link changes.
  Vec2 worldPos = transform.Position();
  float worldRot = transform.Rotation();
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  // Gaining a parent clears survivesLoad_; detaching later does not bring it back.
  if (parent_ != nullptr) survivesLoad_ = false;
  // Position and rotation are restored but localScale is not, so the world size can still change
  // under a scaled parent.
  if (keepWorld) {
    transform.SetPosition(worldPos);
    transform.SetRotation(worldRot);
  }
  engine_->ActivateTree(this);
}

std::string GameObject::Path() const {
  if (parent_ == nullptr) return name;
  return parent_->Path() + "/" + name;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner is set and the component stored before the engine hears of it. `raw` stays valid as
  // the vector grows, since only the owning pointers move.
  raw->gameObject = this;
  components_.push_back(std::move(component));
  engine_->ComponentAttached(this, raw);
}

}  // namespace platform
