// Removes a short-lived effect object (an explosion, a text) a while after it appears.
#pragma once

#include "platform/core/GameScript.h"

namespace Scripts::FallingObjects {

class RemoveObjectAfterTime : public platform::GameScript {
 public:
  RemoveObjectAfterTime() = default;
  explicit RemoveObjectAfterTime(float time) : _time(time) {}

  void OnCreated() override;

  float _time = 1.0f;  // scaled seconds

  const char* TypeName() const override { return "RemoveObjectAfterTime"; }
};

}  // namespace Scripts::FallingObjects
