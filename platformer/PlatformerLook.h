// The platformer character's look: idle, run or jump frames by what it is doing, turned the way
// it last moved.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class PlatformerMovement;
namespace platform {
class Animator;
class SpriteRenderer;
}  // namespace platform

class PlatformerLook : public platform::GameScript {
 public:
  // The animator's states.
  static constexpr const char* kIdle = "idle";
  static constexpr const char* kRun = "run";
  static constexpr const char* kJump = "jump";
  // Below this the input is a slight lean: the character keeps its stance and its facing.
  static constexpr float kMoveThreshold = 0.2f;

  void OnCreated() override;
  void OnFrame() override;
  // Before the animator, so a change of state shows in the same frame.
  int ExecutionOrder() const override { return 1000; }
  const char* TypeName() const override { return "PlatformerLook"; }

 private:
  platform::Ref<PlatformerMovement> movement;
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::SpriteRenderer> renderer;
};
