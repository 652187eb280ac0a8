// The base of every script attached to a scene object.
//
// Hook order (see Engine.h for the frame):
//   OnCreated      once, the first time the object is active in the hierarchy
//   OnActivated    right after OnCreated, and at every later activation
//   OnFirstFrame   once, before the script's first OnFrame
//   OnFrame        every frame
//   OnPhysicsStep  every fixed physics step
//   OnTriggerEntered(other)  after the physics step that began an overlap with this object's trigger
//   OnDeactivated  at every deactivation and before removal
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace platform {

class Collider;  // platform/physics

class GameScript : public Component {
 public:
  GameScript() = default;

  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnTriggerEntered(Collider& /*other*/) {}

  // Lower runs first in every hook pass; ties run in scene order.
  virtual int ExecutionOrder() const { return 0; }

  const char* TypeName() const override { return "GameScript"; }

  // Calls a method of this script after `delay` scaled seconds: Schedule(&GameManager::AddPlays, 3).
  // Only the removal of the object cancels it.
  template <class T>
  void Schedule(void (T::*method)(), float delay) {
    static_assert(std::is_base_of_v<GameScript, T>);
    ScheduleRaw(static_cast<void (GameScript::*)()>(method), delay);
  }

  // Starts a sequence on this script; it runs at once up to its first wait.
  void StartSequence(TimedSequence sequence);
  // Ends every sequence of this script now.
  void StopAllSequences();

  bool Started() const { return started_; }

 private:
  friend class Engine;
  friend struct TickState;
  void ScheduleRaw(void (GameScript::*method)(), float delay);
  bool started_ = false;
  bool queuedForFirstFrame_ = false;
  bool ticking_ = false;  // started, activated and not removed: receives frame and step hooks
};

}  // namespace platform
