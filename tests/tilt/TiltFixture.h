// A headless engine with input, an in-memory store, a recording screen and a memory log, for
// the tilt settings and screen tests.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Screen.h"
#include "platform/input/InputSystem.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

class TiltFixture : public GameFixture {
 public:
  TiltFixture() : GameFixture({.wholeGame = false, .input = true}) {}

  void HoldPhone(float sideways) {
    input->First<platform::Accelerometer>()->SetAcceleration({sideways, 0.0f, -1.0f});
  }
};

}  // namespace sparkbot::test
