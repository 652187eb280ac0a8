// An input system with the default devices, stepped by hand, and a recorder of action phases.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/input/InputAction.h"
#include "platform/input/InputSystem.h"

namespace sparkbot::test {

// Records "started 1", "performed 0.7", "canceled 0" as the action reports them.
class PhaseLog {
 public:
  void Attach(platform::InputAction* action) {
    action->started.Subscribe([this](platform::CallbackContext& c) { Add("started", c); });
    action->performed.Subscribe([this](platform::CallbackContext& c) { Add("performed", c); });
    action->canceled.Subscribe([this](platform::CallbackContext& c) { Add("canceled", c); });
  }
  // The entries since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(entries_);
    return out;
  }

 private:
  void Add(const char* phase, platform::CallbackContext& c) {
    std::ostringstream s;
    s << phase << " " << c.ReadValue<float>();
    entries_.push_back(s.str());
  }
  std::vector<std::string> entries_;
};

class InputTest : public ::testing::Test {
 protected:
  InputTest() { input.AddDefaultDevices(); }

  platform::Keyboard& keyboard() { return *input.First<platform::Keyboard>(); }
  platform::Touchscreen& touchscreen() { return *input.First<platform::Touchscreen>(); }
  platform::SystemKeys& systemKeys() { return *input.First<platform::SystemKeys>(); }
  platform::Accelerometer& accelerometer() { return *input.First<platform::Accelerometer>(); }
  void Step() { input.Update(); }
  // Runs a driver command and fails the test on an error.
  void Drive(const std::string& verb, const std::vector<std::string>& args) {
    const std::string error = input.RunCommand(verb, args);
    ASSERT_EQ(error, "") << verb;
  }

  platform::InputSystem input;
};

using Log = std::vector<std::string>;

}  // namespace sparkbot::test
