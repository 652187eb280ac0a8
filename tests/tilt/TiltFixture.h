// A headless engine with input, an in-memory store, a recording screen and a memory log, for
// the tilt settings and screen tests.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/InputSystem.h"
#include "platform/store/PreferenceStore.h"

namespace sparkbot::test {

class TiltFixture : public ::testing::Test {
 public:
  TiltFixture()
      : prefs(std::make_shared<platform::MemoryPreferenceStore>()),
        screen(std::make_shared<platform::HeadlessScreen>()),
        log(std::make_shared<platform::MemoryLogSink>()) {
    engine.log.AddSink(log);
    engine.SetPreferenceStore(prefs);
    engine.SetScreen(screen);
    input = platform::InputSystem::Install(engine);
  }

  void HoldPhone(float sideways) {
    input->First<platform::Accelerometer>()->SetAcceleration({sideways, 0.0f, -1.0f});
  }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> prefs;
  std::shared_ptr<platform::HeadlessScreen> screen;
  std::shared_ptr<platform::MemoryLogSink> log;
  std::shared_ptr<platform::InputSystem> input;
};

}  // namespace sparkbot::test
