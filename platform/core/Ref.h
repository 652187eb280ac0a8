// Weak handles to objects and components. A Ref reads as empty once what it points at has been
// removed, so a script can ask "does it still exist" instead of holding a dangling pointer.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

// Every object and component owns one of these; handles hold a weak_ptr to it.
struct LifeToken {};
using LifeHandle = std::shared_ptr<LifeToken>;
using LifeWatch = std::weak_ptr<LifeToken>;

class GameObject;
class Component;

// Defined in Object.h; declared here so Ref works with incomplete types in headers.
LifeWatch WatchLife(const GameObject* object);
LifeWatch WatchLife(const Component* component);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target != nullptr) life_ = WatchOf(target);
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.Life()) {}

  // The target, or nullptr once it has been removed.
  T* Get() const { return (ptr_ != nullptr && !life_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  T* Raw() const { return ptr_; }
  const LifeWatch& Life() const { return life_; }

 private:
  template <class U>
  static LifeWatch WatchOf(U* target) {
    if constexpr (std::is_base_of_v<GameObject, U>) {
      return WatchLife(static_cast<const GameObject*>(target));
    } else {
      return WatchLife(static_cast<const Component*>(target));
    }
  }

  T* ptr_ = nullptr;
  LifeWatch life_;
};

}  // namespace platform
