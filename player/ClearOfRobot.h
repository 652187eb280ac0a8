// On-screen controls that never hide the robot: a group of buttons fades to a ghost while the
// robot stands under it and comes back when it leaves, and fades to nearly nothing while the
// player plays with keys or a pad (the last device used), back at the first touch or click. The
// group keeps taking touches; only its look changes (through a canvas group, so the opacity
// chosen in the settings still holds).
#pragma once

#include <cstdint>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {
class CanvasGroup;
}

class ClearOfRobot : public platform::GameScript {
 public:
  // The group's opacity while the robot is under it.
  static constexpr float kGhost = 0.3f;
  // The group's opacity while keys or a pad are in use.
  static constexpr float kAway = 0.08f;
  // World units around the robot's centre counted as the robot: its picture, antenna and outline
  // included, is about two wide and two high.
  static constexpr float kRobotRadius = 1.0f;

  bool RobotUnder() const { return robotUnder_; }
  bool KeysInUse() const { return keysInUse_; }

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "ClearOfRobot"; }

 private:
  platform::Ref<platform::CanvasGroup> group_;
  platform::Ref<platform::GameObject> robot_;
  bool robotUnder_ = false;
  bool keysInUse_ = false;
  // The group's place on screen, worked out from the whole UI tree: again when the screen's size
  // changes, after a frame the group was not shown, and a few times a second in case the layout
  // moved (the controls' size in the settings), not at every frame.
  static constexpr std::uint64_t kRectFrames = 30;
  platform::Rect rect_{};
  std::uint64_t rectFrame_ = 0;
  std::uint64_t lastFrame_ = 0;
  int screenW_ = -1;
  int screenH_ = -1;
};
