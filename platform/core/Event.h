// Multicast events. Subscribing appends; unsubscribing removes one matching occurrence (the
// latest); raising calls everyone subscribed when the raise began, once each, in order — a
// subscriber removed from the list during the raise is still called, as the list stood at the
// start. A subscriber whose object or component has been removed is skipped and dropped, so a
// class-wide event never calls into a script of an unloaded scene. A raise allocates nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;
  using SubscriptionId = std::uint64_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Subscribes a member function: ev.Subscribe<&GameManager::OnGameEnded>(this).
  template <auto Method, class T>
  void Subscribe(T* target) {
    Entry e;
    e.target = const_cast<void*>(static_cast<const void*>(target));
    e.thunk = &Thunk<Method, T>;
    WatchIfOwned(e, target);
    entries_.push_back(std::move(e));
  }

  template <auto Method, class T>
  void Unsubscribe(T* target) {
    void* t = const_cast<void*>(static_cast<const void*>(target));
    Thunk_t th = &Thunk<Method, T>;
    RemoveLast([&](const Entry& e) { return e.target == t && e.thunk == th; });
  }

  // Subscribes any callable. When an owner (a GameObject or Component) is given, the
  // subscription dies with it. The id unsubscribes it.
  template <class Owner = Component>
  SubscriptionId Subscribe(Callback fn, const Owner* owner = nullptr) {
    Entry e;
    e.fn = std::make_shared<const Callback>(std::move(fn));
    e.id = ++lastId_;
    WatchIfOwned(e, owner);
    SubscriptionId id = e.id;
    entries_.push_back(std::move(e));
    return id;
  }

  void Unsubscribe(SubscriptionId id) {
    RemoveLast([&](const Entry& e) { return e.id == id && e.id != 0; });
  }

  void Raise(Args... args) {
    const std::size_t n = entries_.size();
    if (n == 0) return;
    const std::uint64_t serial = ++serial_;
    ++depth_;
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (e.dead && e.removedAt < serial) continue;  // gone before this raise began
      if (e.watched && e.life.expired()) {
        e.dead = true;
        dirty_ = true;
        continue;
      }
      if (e.thunk != nullptr) {
        void* target = e.target;
        Thunk_t thunk = e.thunk;
        thunk(target, args...);
      } else {
        std::shared_ptr<const Callback> fn = e.fn;  // keeps the callable alive if the list moves
        (*fn)(args...);
      }
    }
    if (--depth_ == 0 && dirty_) Compact();
  }

  void operator()(Args... args) { Raise(args...); }

  // Live subscriptions (removed owners not counted).
  std::size_t Count() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
      return !e.dead && !(e.watched && e.life.expired());
    }));
  }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    if (depth_ > 0) {
      for (auto& e : entries_) {
        if (!e.dead) e.removedAt = serial_;
        e.dead = true;
      }
      dirty_ = true;
    } else {
      entries_.clear();
    }
  }
  void Reserve(std::size_t n) { entries_.reserve(n); }

 private:
  using Thunk_t = void (*)(void*, Args...);

  struct Entry {
    void* target = nullptr;
    Thunk_t thunk = nullptr;
    std::shared_ptr<const Callback> fn;
    SubscriptionId id = 0;
    LifeWatch life;
    bool watched = false;
    bool dead = false;            // unsubscribed during a raise; dropped when the raise ends
    std::uint64_t removedAt = 0;  // raises begun before the unsubscription
  };

  template <auto Method, class T>
  static void Thunk(void* target, Args... args) {
    std::invoke(Method, static_cast<T*>(target), args...);
  }

  template <class T>
  static void WatchIfOwned(Entry& e, const T* owner) {
    if constexpr (std::is_base_of_v<GameObject, T>) {
      if (owner != nullptr) {
        e.life = WatchLife(static_cast<const GameObject*>(owner));
        e.watched = true;
      }
    } else if constexpr (std::is_base_of_v<Component, T>) {
      if (owner != nullptr) {
        e.life = WatchLife(static_cast<const Component*>(owner));
        e.watched = true;
      }
    }
  }

  template <class Pred>
  void RemoveLast(Pred pred) {
    for (std::size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.dead || !pred(e)) continue;
      if (depth_ > 0) {
        e.dead = true;
        e.removedAt = serial_;
        dirty_ = true;
      } else {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.dead || (e.watched && e.life.expired()); });
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  SubscriptionId lastId_ = 0;
  std::uint64_t serial_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace platform
