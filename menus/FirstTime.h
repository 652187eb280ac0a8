// The help screen a new player meets before their first death: it freezes the run while it is
// up, and closing it brings time back to normal speed in steps of 0.1.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class FirstTime : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> FirstTimeScreen;
  platform::Ref<platform::GameObject> FirstTimeScreenP2;

  void OnFirstFrame() override;
  void Close();
  void RemoveAnimation();
  void BackToNormalSpeed();

  static constexpr float kRampStep = 0.1f;
  static constexpr float kRampDelay = 0.01f;

  const char* TypeName() const override { return "FirstTime"; }
};
