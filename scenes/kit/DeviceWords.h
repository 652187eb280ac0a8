// The words for the controls on the player's device: the keys on a desktop, tilting and
// tapping on a phone, and a game controller's stick and buttons while one is the device in use
// (its last input came from it), named as that kind of controller names them, and as the player
// bound them. Texts built with FollowDeviceWords change with the device as the player switches,
// and with the bindings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameScript.h"
#include "platform/ui/Graphic.h"

namespace sparkbot::ui {

struct DeviceWords {
  const char* steer;           // the first help page's first sentence
  const char* moveHint;        // the tutorial's hint over the two arrows
  const char* calibrate;       // the tilt calibration's instruction
  const char* endlessHint;     // the endless page's two lines
  const char* wipeHint;        // the tutorial's hint on the wipe bomb
  const char* platformerHint;  // the platformer's lines over the play field
};

// What the words are for, in order of the tables in DeviceWords.cpp.
enum class WordsDevice { Keys, Phone, XInputPad, DualShockPad, OtherPad };

WordsDevice DeviceInUse(platform::Engine& engine);
const DeviceWords& WordsOf(WordsDevice device);
// The device's words of `field` as the player's keys and pad buttons make them: the words above
// while the defaults hold, else the same sentence naming the chosen keys or buttons.
std::string WordsText(platform::Engine& engine, WordsDevice device, const char* DeviceWords::*field);
inline const DeviceWords& WordsFor(platform::Engine& engine) {
  return WordsOf(DeviceInUse(engine));
}

// On a text: keeps it as `before` + the device's words of `field` + `after`, rewritten when the
// device in use changes.
class DeviceWordsText : public platform::GameScript {
 public:
  const char* DeviceWords::*field = &DeviceWords::steer;
  std::string before, after;

  void OnActivated() override { Show(true); }
  void OnFrame() override { Show(false); }
  const char* TypeName() const override { return "DeviceWordsText"; }

 private:
  void Show(bool always);
  WordsDevice shown_ = WordsDevice::Keys;
  std::uint64_t bindings_ = 0;  // the bindings' changes when it was shown
  bool any_ = false;
};

// Puts the words on `text` and keeps them in step with the device.
void FollowDeviceWords(platform::Text* text, const char* DeviceWords::*field, std::string before = {},
                       std::string after = {});

}  // namespace sparkbot::ui
