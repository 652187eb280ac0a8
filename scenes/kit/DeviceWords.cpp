// The words for each kind of device.
#include "scenes/kit/DeviceWords.h"

#include <utility>
#include <vector>

#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"

namespace sparkbot::ui {

namespace {

// Indexed by WordsDevice, as the default keys and buttons make them. A pad's south button jumps
// in a run (it presses the on-screen jump button, as Space does) and its right shoulder wipes.
constexpr DeviceWords kWords[] = {
    {"Steer the robot along the floor with the arrow keys or A and D; Space jumps.", "Arrow keys to move",
     "Keep off the keys while it counts", "Arrows or A/D tilt the robot\nSpace jumps, Left Shift wipes",
     "Press Left Shift to clear the screen",
     "A / D run    Space jump    Esc pause\nor touch the screen to jump"},
    {"Tilt to steer the robot along the floor.", "Tilt your phone to move", "Hold the device as you play",
     "Tilt to steer the robot\nTap the round buttons to jump and wipe",
     "Press the wipe button to clear the screen", "Touch the screen to jump"},
    {"Steer the robot along the floor with the left stick; A jumps.", "Left stick to move",
     "Keep off the stick while it counts", "The left stick tilts the robot\nA jumps, RB wipes",
     "Press RB to clear the screen", "Left stick run    A jump    Menu pause"},
    {"Steer the robot along the floor with the left stick; Cross jumps.", "Left stick to move",
     "Keep off the stick while it counts", "The left stick tilts the robot\nCross jumps, R1 wipes",
     "Press R1 to clear the screen", "Left stick run    Cross jump    Options pause"},
    {"Steer the robot along the floor with the left stick; the bottom button jumps.", "Left stick to move",
     "Keep off the stick while it counts",
     "The left stick tilts the robot\nThe bottom button jumps, the right shoulder wipes",
     "The right shoulder clears the screen", "Left stick run    Bottom button jump    Start pause"},
};

// The sentences that name keys or buttons, with a hole for each, in the order of the table
// above; null where nothing is named. Filled only when a binding differs from the defaults.
struct BoundWords {
  // Holes for left, right and jump on the keys; on a pad, jump alone, since the stick steers.
  const char* steer;
  // The holes of `steer`, then one more for wipe.
  const char* endlessHint;
  const char* wipeHint;
  // Left, right and jump on the keys; jump and pause on a pad.
  const char* platformerHint;
};
// Fill knows holes only by position, so a sentence reworded here must keep its holes in the order
// in which WordsText passes the names.
constexpr BoundWords kKeyWords{"Steer the robot along the floor with the arrow keys or {} and {}; {} jumps.",
                               "Arrows or {}/{} tilt the robot\n{} jumps, {} wipes",
                               "Press {} to clear the screen",
                               "{} / {} run    {} jump    Esc pause\nor touch the screen to jump"};
// One set serves all three pad kinds, because PadLabel supplies the button names.
constexpr BoundWords kPadWords{"Steer the robot along the floor with the left stick; {} jumps.",
                               "The left stick tilts the robot\n{} jumps, {} wipes",
                               "Press {} to clear the screen", "Left stick run    {} jump    {} pause"};

// Puts the parts into the "{}" holes from left to right: "{} jumps, {} wipes" with Q and E becomes
// "Q jumps, E wipes". Parts beyond the last hole are dropped, and a hole without a part stays in
// the text as "{}".
std::string Fill(const char* pattern, const std::vector<std::string>& parts) {
  std::string out(pattern);
  std::size_t from = 0;
  for (const std::string& part : parts) {
    const std::size_t at = out.find("{}", from);
    if (at == std::string::npos) break;
    out.replace(at, 2, part);
    // The search goes on behind the inserted name, so a name that itself held "{}" would not be
    // taken for the next hole.
    from = at + part.size();
  }
  return out;
}

}  // namespace

// Starts from the fixed sentence and returns it early when there is nothing to rename: on a phone,
// without an input system, or while the device's bindings are the defaults. Otherwise it picks the
// pattern for `field` and fills it with the labels of the bound keys or buttons.
std::string WordsText(platform::Engine& engine, WordsDevice device, const char* DeviceWords::*field) {
  const char* plain = WordsOf(device).*field;
  if (device == WordsDevice::Phone) return plain;
  auto* input = engine.Service<platform::InputSystem>();
  if (input == nullptr) return plain;
  using platform::BindingDevice;
  using platform::GameAction;
  const platform::Bindings& b = input->CurrentBindings();
  const platform::Bindings& defaults = platform::Bindings::Defaults();
  const bool keys = device == WordsDevice::Keys;
  // Only the half that belongs to `device` is compared, so rebinding a pad button leaves the
  // sentences for the keys as they were.
  if (keys ? b.keys == defaults.keys : b.pad == defaults.pad) return plain;
  const BindingDevice d = keys ? BindingDevice::Keys : BindingDevice::Pad;
  // The kind decides how PadLabel names a button; a pad of the Other kind is named with the XInput
  // labels.
  const platform::GamepadType kind =
      device == WordsDevice::DualShockPad ? platform::GamepadType::DualShock : platform::GamepadType::XInput;
  auto name = [&](GameAction a) {
    return keys ? platform::KeyLabel(b.Of(d, a)) : platform::PadLabel(b.Of(d, a), kind);
  };
  const BoundWords& w = keys ? kKeyWords : kPadWords;
  // The field is told by comparing member pointers, as `plain` holds only the words and not which
  // sentence they are.
  if (field == &DeviceWords::steer) {
    return keys ? Fill(w.steer,
                       {name(GameAction::MoveLeft), name(GameAction::MoveRight), name(GameAction::Jump)})
                : Fill(w.steer, {name(GameAction::Jump)});
  }
  if (field == &DeviceWords::endlessHint) {
    return keys ? Fill(w.endlessHint, {name(GameAction::MoveLeft), name(GameAction::MoveRight),
                                       name(GameAction::Jump), name(GameAction::Wipe)})
                : Fill(w.endlessHint, {name(GameAction::Jump), name(GameAction::Wipe)});
  }
  // Both patterns have a single hole for wipe, so keys and pads share this call.
  if (field == &DeviceWords::wipeHint) return Fill(w.wipeHint, {name(GameAction::Wipe)});
  // Escape pauses whatever key the player chose for it, so the keys' line names it as it is.
  if (field == &DeviceWords::platformerHint) {
    // The pad's pause button is named from its binding, which is why its line has a hole where the
    // keys' line says Esc.
    return keys ? Fill(w.platformerHint,
                       {name(GameAction::MoveLeft), name(GameAction::MoveRight), name(GameAction::Jump)})
                : Fill(w.platformerHint, {name(GameAction::Jump), name(GameAction::Pause)});
  }
  // `moveHint` and `calibrate` end here: they speak of arrows, stick or tilt, which have no hole
  // to fill.
  return plain;
}

// A pad counts only while it is the last device used. In every other case, also when there is no
// input system or no device was used yet, the platform decides between keys and phone.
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
  // The enum's value is the row's index, so a new WordsDevice needs its row at the same place in
  // kWords.
  return kWords[static_cast<int>(device)];
}

// Runs each frame, so it first compares the device and the count of binding changes with those of
// the last showing, and builds the string only when one of them differs.
void DeviceWordsText::Show(bool always) {
  const WordsDevice now = DeviceInUse(engine());
  auto* input = engine().Service<platform::InputSystem>();
  const std::uint64_t bindings = input != nullptr ? input->BindingsChanges() : 0;
  // `any_` is false until the first showing; without it, a text whose device is Keys, the starting
  // value of `shown_`, could pass for already shown.
  if (!always && any_ && now == shown_ && bindings == bindings_) return;
  shown_ = now;
  bindings_ = bindings;
  any_ = true;
  if (auto* text = gameObject->GetComponent<platform::Text>())
    text->text = before + WordsText(engine(), now, field) + after;
}

void FollowDeviceWords(platform::Text* text, const char* DeviceWords::*field, std::string before,
                       std::string after) {
  auto* words = text->gameObject->AddComponent<DeviceWordsText>();
  words->field = field;
  words->before = std::move(before);
  // The arguments are moved from here on, so the text below has to be put together from the
  // component's own copies.
  words->after = std::move(after);
  platform::Engine& engine = text->gameObject->engine();
  // Written at once, now that the field and the strings are set, so the right words stand there
  // without waiting for the next frame.
  text->text = words->before + WordsText(engine, DeviceInUse(engine), field) + words->after;
}

}  // namespace sparkbot::ui
