// The player's keys and pad buttons for the game's five rebindable actions: move left, move
// right, jump, wipe and pause. One table holds a keyboard key and a gamepad button for each,
// named as the devices name their controls ("space", "leftShift", "buttonSouth", "dpad/left").
//
// A few controls belong to the game itself and are never given to an action: Tab, Enter and
// Backspace (the menus), M (sound), F3, F11 and F12 (the window's own keys) and a pad's north
// button (sound). Some are always held by one action besides its bound key: Escape pauses and
// goes back, the left and right arrows steer. Each control serves one action at most.
//
// Stored as two lists, one per device, in the form "left=a,right=d,jump=space,wipe=leftShift,
// pause=escape". A list that cannot be read (an unknown action or control, a control twice, a
// control the game keeps) gives that device's defaults, and the other list is kept.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/PreferenceStore.h"
#include "platform/input/InputDevice.h"

namespace platform {

class Log;

enum class GameAction : std::uint8_t { MoveLeft, MoveRight, Jump, Wipe, Pause };
inline constexpr int kGameActions = 5;
enum class BindingDevice : std::uint8_t { Keys, Pad };

// The action as the player reads it ("Move left") and as the stored lists and object paths
// name it ("left", "MoveLeft").
const char* ActionWords(GameAction action);
const char* ActionId(GameAction action);
const char* ActionObjectName(GameAction action);

struct Bindings {
  std::array<std::string, kGameActions> keys;
  std::array<std::string, kGameActions> pad;

  // A, D, Space, Left Shift, Escape; the d-pad's left and right, south, right shoulder, start.
  static const Bindings& Defaults();

  const std::string& Of(BindingDevice device, GameAction action) const {
    return (device == BindingDevice::Keys ? keys : pad)[static_cast<std::size_t>(action)];
  }
  std::string& Of(BindingDevice device, GameAction action) {
    return (device == BindingDevice::Keys ? keys : pad)[static_cast<std::size_t>(action)];
  }
  // The action `control` serves on `device`, bound or held for good; nothing when it is free.
  std::optional<GameAction> Holder(BindingDevice device, std::string_view control) const;
  bool operator==(const Bindings&) const = default;
};

// What asking for a control gives.
struct Rebinding {
  enum class Outcome : std::uint8_t { Bound, Held, Kept, Unknown } outcome = Outcome::Bound;
  GameAction holder = GameAction::MoveLeft;  // for Held: the action that has it
};

// Gives `control` to `action` on `device` unless another action has it (Held), the game keeps it
// (Kept) or the device has no such button (Unknown); only Bound changes the table.
Rebinding Rebind(Bindings& bindings, BindingDevice device, GameAction action, std::string_view control);

// A control the game keeps for itself on that device.
bool KeptByTheGame(BindingDevice device, std::string_view control);
// A control the device has that an action could be given: a key of the keyboard, a button of a
// gamepad (not a stick or trigger).
bool Bindable(BindingDevice device, std::string_view control);

// The stored list of one device, and back. Reading fails with `why` on any fault above.
std::string FormatBindings(const Bindings& bindings, BindingDevice device);
bool ParseBindings(std::string_view text, BindingDevice device, Bindings& into, std::string& why);

// A key as a player reads it: "A", "Space", "Left Shift", "F5", "1".
std::string KeyLabel(std::string_view key);
// A pad button as the face of that kind of controller names it: "A", "RB", "Cross", "R1".
std::string PadLabel(std::string_view button, GamepadType type);

// The table kept from a store: read once, and again only after a write or delete touched one of
// its two keys, so reading it every frame costs no store read. An absent list is the defaults; a
// list that cannot be read is the defaults with one log line, each time it is read anew.
class KeptBindings {
 public:
  KeptBindings(std::string keysKey, std::string padKey);
  const Bindings& Get(const PreferenceStore& store, Log* log);
  // How many times the table was read anew since it was made (so a text naming the keys knows
  // to change); only as fresh as the last Get.
  std::uint64_t Changes() const { return changes_; }
  const std::string& KeysKey() const { return keysKey_; }
  const std::string& PadKey() const { return padKey_; }

 private:
  std::string keysKey_, padKey_;
  KeptSetting<std::string> keys_, pad_;
  std::string seenKeys_, seenPad_;
  bool read_ = false;
  std::uint64_t changes_ = 0;
  Bindings table_ = Bindings::Defaults();
};

}  // namespace platform
