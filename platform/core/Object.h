// Scene objects and their components. An object has a name, a tag, a layer, its own active flag,
// a parent and children, a transform and components. Objects are owned by the Engine; scripts
// hold them through Ref handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {

class Engine;
class GameObject;
struct HookOrder;
struct TickState;

// An object's tag: reads and compares as a string. The tag of an object tells its engine of
// every change, so the engine's index of objects by tag stays up to date; a copy belongs to no
// object.
class Tag {
 public:
  Tag() = default;
  Tag(const char* v) : value_(v) {}             // NOLINT: a tag is written as a string
  Tag(std::string v) : value_(std::move(v)) {}  // NOLINT
  Tag(const Tag& other) : value_(other.value_) {}
  Tag& operator=(const Tag& other) { return *this = other.value_; }
  Tag& operator=(std::string v) {
    if (v != value_) {
      std::string before = std::exchange(value_, std::move(v));
      if (owner_ != nullptr) Retagged(*owner_, before);
    }
    return *this;
  }
  Tag& operator=(const char* v) { return *this = std::string(v); }
  operator const std::string&() const { return value_; }  // NOLINT
  const std::string& str() const { return value_; }
  bool empty() const { return value_.empty(); }
  friend bool operator==(const Tag& a, const Tag& b) { return a.value_ == b.value_; }
  friend bool operator==(const Tag& a, const std::string& b) { return a.value_ == b; }
  friend bool operator==(const Tag& a, const char* b) { return a.value_ == b; }
  friend std::string operator+(const std::string& a, const Tag& b) { return a + b.value_; }
  friend std::string operator+(const Tag& a, const std::string& b) { return a.value_ + b; }
  friend std::string operator+(const char* a, const Tag& b) { return a + b.value_; }

 private:
  friend class GameObject;
  static void Retagged(GameObject& owner, const std::string& before);

  std::string value_ = "Untagged";
  GameObject* owner_ = nullptr;
};

// Position, z rotation in degrees and scale, relative to the parent.
class Transform {
 public:
  Vec2 localPosition{};
  float localRotation = 0.0f;  // degrees, counter-clockwise
  Vec2 localScale{1.0f, 1.0f};

  // World-space values, composed through the parents.
  Vec2 Position() const;
  void SetPosition(Vec2 world);
  float Rotation() const;
  void SetRotation(float worldDegrees);
  Vec2 LossyScale() const;
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

  GameObject* gameObject = nullptr;
};

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject = nullptr;  // the owner; set before any hook runs
  Transform& transform() const;
  Engine& engine() const;

  bool Enabled() const { return enabled_; }
  // Enabling or disabling a component of an active object runs its activation hooks.
  void SetEnabled(bool enabled);
  // Active in the hierarchy and enabled.
  bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Activation hooks shared by every component. Scripts add their frame hooks in GameScript.
  virtual void OnCreated() {}
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  // Just before the component is destroyed, after OnDeactivated.
  virtual void OnRemoved() {}

  // What the driver's object-tree dump shows about this component (texts, values).
  virtual void Describe(nlohmann::json& out) const;
  virtual const char* TypeName() const { return "Component"; }

  const LifeHandle& Life() const { return life_; }
  bool WasCreated() const { return created_; }
  // Removed with its object (or alone); its hooks have run their last.
  bool IsRemoved() const { return removed_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend struct HookOrder;
  friend struct TickState;
  LifeHandle life_;
  std::uint64_t serial_ = 0;  // attach order, the tie-break of every hook pass
  int order_ = 0;             // execution order (scripts)
  bool isScript_ = false;
  bool enabled_ = true;
  bool created_ = false;
  bool hookActive_ = false;  // OnActivated ran and OnDeactivated has not yet
  bool removed_ = false;
  bool pendingBuild_ = false;  // attached while a tree is built; hooks wait for the build's end
};

class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  Tag tag;
  int layer = 0;
  Transform transform;

  Engine& engine() const { return *engine_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Runs OnCreated/OnActivated or OnDeactivated on the scripts whose hierarchy state changes.
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  GameObject* Parent() const { return parent_; }
  const std::vector<GameObject*>& Children() const { return children_; }
  GameObject* FindChild(const std::string& childName) const;
  // Re-parents, keeping the world position when keepWorld is set.
  void SetParent(GameObject* parent, bool keepWorld = true);
  // The names from the root down, joined by '/'.
  std::string Path() const;

  // Adds a component built from the arguments. On an active object outside scene construction,
  // its OnCreated and OnActivated run at once.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy_) {
      if (T* t = GetComponent<T>()) return t;
    }
    for (GameObject* child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  const LifeHandle& Life() const { return life_; }
  bool IsRemoved() const { return removed_; }
  bool IsPendingRemoval() const { return pendingRemoval_; }
  std::uint64_t Serial() const { return serial_; }

 private:
  friend class Engine;
  friend class Component;
  friend class Tag;
  GameObject(Engine* engine, std::string name, std::uint64_t serial);
  void Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (includeInactive || activeInHierarchy_) {
      for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      }
    }
    for (GameObject* child : children_) child->CollectInChildren(out, includeInactive);
  }

  Engine* engine_;
  LifeHandle life_;
  std::uint64_t serial_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool removed_ = false;
  bool pendingRemoval_ = false;
  bool survivesLoad_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject->GetComponent<T>();
}

inline Transform& Component::transform() const {
  return gameObject->transform;
}

}  // namespace platform
