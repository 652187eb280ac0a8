// The words for each kind of device.
#include "scenes/kit/DeviceWords.h"

#include <utility>

#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"

namespace sparkbot::ui {

namespace {

// Indexed by WordsDevice. A pad's south button jumps in a run (it presses the on-screen jump
// button, as Space does) and its right shoulder wipes.
constexpr DeviceWords kWords[] = {
    {"Steer the robot along the floor with the arrow keys or A and D; Space jumps.", "Arrow keys to move",
     "Keep off the keys while it counts", "Arrows or A/D tilt the robot\nSpace jumps, Left Shift wipes",
     "Press Left Shift to clear the screen"},
    {"Tilt to steer the robot along the floor.", "Tilt your phone to move", "Hold the device as you play",
     "Tilt to steer the robot\nTap the round buttons to jump and wipe",
     "Press the wipe button to clear the screen"},
    {"Steer the robot along the floor with the left stick; A jumps.", "Left stick to move",
     "Keep off the stick while it counts", "The left stick tilts the robot\nA jumps, RB wipes",
     "Press RB to clear the screen"},
    {"Steer the robot along the floor with the left stick; Cross jumps.", "Left stick to move",
     "Keep off the stick while it counts", "The left stick tilts the robot\nCross jumps, R1 wipes",
     "Press R1 to clear the screen"},
    {"Steer the robot along the floor with the left stick; the bottom button jumps.", "Left stick to move",
     "Keep off the stick while it counts",
     "The left stick tilts the robot\nThe bottom button jumps, the right shoulder wipes",
     "The right shoulder clears the screen"},
};

}  // namespace

WordsDevice DeviceInUse(platform::Engine& engine) {
  auto* input = engine.Service<platform::InputSystem>();
  if (input != nullptr) {
    if (auto* pad = dynamic_cast<platform::Gamepad*>(input->LastUsedDevice())) {
      switch (pad->type()) {
        case platform::GamepadType::XInput:
          return WordsDevice::XInputPad;
        case platform::GamepadType::DualShock:
          return WordsDevice::DualShockPad;
        case platform::GamepadType::Other:
          return WordsDevice::OtherPad;
      }
    }
  }
  return engine.application().IsDesktop() ? WordsDevice::Keys : WordsDevice::Phone;
}

const DeviceWords& WordsOf(WordsDevice device) {
  return kWords[static_cast<int>(device)];
}

void DeviceWordsText::Show(bool always) {
  const WordsDevice now = DeviceInUse(engine());
  if (!always && any_ && now == shown_) return;
  shown_ = now;
  any_ = true;
  if (auto* text = gameObject->GetComponent<platform::Text>())
    text->text = before + WordsOf(now).*field + after;
}

void FollowDeviceWords(platform::Text* text, const char* DeviceWords::*field, std::string before,
                       std::string after) {
  auto* words = text->gameObject->AddComponent<DeviceWordsText>();
  words->field = field;
  words->before = std::move(before);
  words->after = std::move(after);
  text->text = words->before + WordsFor(text->gameObject->engine()).*field + words->after;
}

}  // namespace sparkbot::ui
