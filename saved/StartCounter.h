// The launch counter: the first copy created in a launch survives scene loads and, as it is
// created, makes the default skin and background owned, writes the first-launch defaults and
// counts the launch. Every load of its scene resets the on-screen layout and lower-cases the
// stored name, also when the copy made by that load removes itself.
#pragma once

#include "platform/core/GameScript.h"

class StartCounter : public platform::GameScript {
 public:
  static constexpr const char* kTag = "StartCounter";
  static constexpr int kTargetFrameRate = 120;

  void OnCreated() override;
  const char* TypeName() const override { return "StartCounter"; }

 private:
  void CountLaunch();
};
