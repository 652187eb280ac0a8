// The names given to SDL's keys and pad buttons are controls the devices have: a misspelt name
// would be a key the bindings can never see.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/input/InputDevice.h"
#include "platform/shell/KeyNames.h"

namespace {

using namespace platform;

// Tries each scancode SDL defines and skips those for which KeyName gives null, since a key
// without a name is allowed. A name that is given must be one FindControl knows on a real Keyboard
// device, so renaming a control there fails here too.
TEST(KeyNamesTest, EveryNamedKeyIsAKeyboardControl) {
  Keyboard keyboard;
  int named = 0;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const char* name = KeyName(static_cast<SDL_Scancode>(sc));
    if (name == nullptr) continue;
    ++named;
    EXPECT_NE(keyboard.FindControl(name), nullptr) << "scancode " << sc << " is named " << name;
  }
  // Without this floor of 26 + 10 + 12 = 48, a KeyName that gave null for everything would pass,
  // because the loop would check nothing.
  EXPECT_GE(named, 26 + 10 + 12) << "the letters, digits and function keys at least";
}

TEST(KeyNamesTest, TheKeysTheGameIsPlayedWithAreNamed) {
  const struct {
    SDL_Scancode key;
    const char* name;
  } cases[] = {
      {SDL_SCANCODE_A, "a"},
      {SDL_SCANCODE_Z, "z"},
      {SDL_SCANCODE_1, "digit1"},
      {SDL_SCANCODE_0, "digit0"},
      {SDL_SCANCODE_F12, "f12"},
      {SDL_SCANCODE_SPACE, "space"},
      {SDL_SCANCODE_KP_ENTER, "enter"},
      {SDL_SCANCODE_ESCAPE, "escape"},
      {SDL_SCANCODE_LEFT, "leftArrow"},
      {SDL_SCANCODE_GRAVE, "backquote"},
  };
  for (const auto& c : cases) {
    const char* name = KeyName(c.key);
    ASSERT_NE(name, nullptr) << c.name;
    EXPECT_STREQ(name, c.name);
  }
  // Null keeps this key out of the keyboard's controls; ShellEventsTest expects it to press the
  // SystemKeys back control instead.
  EXPECT_EQ(KeyName(SDL_SCANCODE_AC_BACK), nullptr) << "the system's Back key is not the keyboard's";
}

// Unlike the keyboard test, this one also refuses duplicates: two buttons under one name would
// drive the same control.
TEST(KeyNamesTest, EveryNamedPadButtonIsAGamepadControlAndNoTwoShareOne) {
  Gamepad pad(GamepadType::XInput, "pad");
  std::set<std::string> seen;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const char* name = PadButtonName(static_cast<Uint8>(b));
    if (name == nullptr) continue;
    EXPECT_NE(pad.FindControl(name), nullptr) << "button " << b << " is named " << name;
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
  }
  // 4 + 1 + 1 + 2 + 2 + 4 = 14. The count is exact, so naming a further button means changing it
  // here as well.
  EXPECT_EQ(seen.size(), 14u)
      << "four face buttons, select, start, two shoulders, two stick presses, the d-pad";
  EXPECT_EQ(PadButtonName(SDL_CONTROLLER_BUTTON_GUIDE), nullptr);
}

TEST(KeyNamesTest, ControllerTypesShowAsTheirLayout) {
  EXPECT_EQ(PadTypeOf(SDL_CONTROLLER_TYPE_PS4), GamepadType::DualShock);
  EXPECT_EQ(PadTypeOf(SDL_CONTROLLER_TYPE_PS5), GamepadType::DualShock);
  EXPECT_EQ(PadTypeOf(SDL_CONTROLLER_TYPE_XBOXONE), GamepadType::XInput);
  EXPECT_EQ(PadTypeOf(SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO), GamepadType::Other);
  EXPECT_EQ(PadTypeOf(SDL_CONTROLLER_TYPE_UNKNOWN), GamepadType::Other);
}

}  // namespace
