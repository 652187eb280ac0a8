/*
 * Holds which key and which pad button serves each game action, and turns that table into stored
 * text, player-facing labels and back. A change made by the player goes through Rebind, which
 * alters one entry or says why not; a stored list goes through ParseBindings, which replaces a
 * device's whole row or leaves the table alone. Both rest on the same tests: whether the device
 * has the control, whether the game keeps it, and whether an action holds it for good.
 * KeptBindings sits on top, parsing over the defaults when the stored texts differ from the ones
 * it last saw.
 */
#include "platform/input/KeyBindings.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/core/Log.h"

namespace platform {

namespace {

struct ActionNames {
  const char* words;
  const char* id;
  const char* object;
};
// Indexed by the number of a GameAction, so the rows must stand in the order of that enum. The id
// column is also what ParseBindings matches, so changing an id makes lists stored under the old
// one unreadable.
constexpr ActionNames kActions[kGameActions] = {
    {"Move left", "left", "MoveLeft"}, {"Move right", "right", "MoveRight"}, {"Jump", "jump", "Jump"},
    {"Wipe", "wipe", "Wipe"},          {"Pause", "pause", "Pause"},
};

// The keys of the keyboard device by name, with the words a player reads on them. Letters,
// digits and function keys are made up from their names.
struct KeyWords {
  const char* key;
  const char* label;
};
// Bindable and KeyLabel both search this table, so a row added here makes a key bindable and gives
// it its label at once. The names must stay free of ',' and '=', which separate the stored lists;
// those two keys are called "comma" and "equals".
constexpr KeyWords kNamedKeys[] = {
    {"space", "Space"},
    {"enter", "Enter"},
    {"tab", "Tab"},
    {"backspace", "Backspace"},
    {"escape", "Escape"},
    {"leftShift", "Left Shift"},
    {"rightShift", "Right Shift"},
    {"leftCtrl", "Left Ctrl"},
    {"rightCtrl", "Right Ctrl"},
    {"leftAlt", "Left Alt"},
    {"rightAlt", "Right Alt"},
    {"upArrow", "Up"},
    {"downArrow", "Down"},
    {"leftArrow", "Left"},
    {"rightArrow", "Right"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageUp", "Page Up"},
    {"pageDown", "Page Down"},
    {"minus", "-"},
    {"equals", "="},
    {"comma", ","},
    {"period", "."},
    {"slash", "/"},
    {"backslash", "\\"},
    {"semicolon", ";"},
    {"quote", "'"},
    {"backquote", "`"},
    {"leftBracket", "["},
    {"rightBracket", "]"},
};

// A pad's buttons, with the words each kind of controller prints on them.
struct PadWords {
  const char* button;
  const char* xinput;
  const char* dualShock;
};
constexpr PadWords kPadButtons[] = {
    {"buttonSouth", "A", "Cross"},
    {"buttonEast", "B", "Circle"},
    {"buttonWest", "X", "Square"},
    {"buttonNorth", "Y", "Triangle"},
    {"select", "View", "Share"},
    {"start", "Menu", "Options"},
    {"leftShoulder", "LB", "L1"},
    {"rightShoulder", "RB", "R1"},
    {"leftStickPress", "LS", "L3"},
    {"rightStickPress", "RS", "R3"},
    {"dpad/up", "D-pad up", "D-pad up"},
    {"dpad/down", "D-pad down", "D-pad down"},
    {"dpad/left", "D-pad left", "D-pad left"},
    {"dpad/right", "D-pad right", "D-pad right"},
};

bool IsLetter(std::string_view k) {
  return k.size() == 1 && k[0] >= 'a' && k[0] <= 'z';
}
bool IsDigitKey(std::string_view k) {
  // The length is tested first, so k[5] exists when it is read: "digit7" has six characters and
  // its last one is the digit.
  return k.size() == 6 && k.substr(0, 5) == "digit" && k[5] >= '0' && k[5] <= '9';
}
bool IsFunctionKey(std::string_view k) {
  // At most three characters leaves one or two digits, and the next line lets nothing but digits
  // through, so std::stoi can neither throw nor overflow. "f12" gives 12 and passes, "f13" fails
  // the range, and a lone "f" is a letter key instead.
  if (k.size() < 2 || k.size() > 3 || k[0] != 'f') return false;
  if (!std::all_of(k.begin() + 1, k.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int n = std::stoi(std::string(k.substr(1)));
  return n >= 1 && n <= 12;
}

// Held by one action for good, whatever else it is bound to.
std::optional<GameAction> HeldForGood(BindingDevice device, std::string_view control) {
  if (device != BindingDevice::Keys) return std::nullopt;
  if (control == "escape") return GameAction::Pause;
  if (control == "leftArrow") return GameAction::MoveLeft;
  if (control == "rightArrow") return GameAction::MoveRight;
  return std::nullopt;
}

}  // namespace

const char* ActionWords(GameAction a) {
  return kActions[static_cast<int>(a)].words;
}
const char* ActionId(GameAction a) {
  return kActions[static_cast<int>(a)].id;
}
const char* ActionObjectName(GameAction a) {
  return kActions[static_cast<int>(a)].object;
}

const Bindings& Bindings::Defaults() {
  // Each row is in the order of GameAction, since Of() indexes it by the action's number.
  static const Bindings defaults{{"a", "d", "space", "leftShift", "escape"},
                                 {"dpad/left", "dpad/right", "buttonSouth", "rightShoulder", "start"}};
  return defaults;
}

std::optional<GameAction> Bindings::Holder(BindingDevice device, std::string_view control) const {
  for (int i = 0; i < kGameActions; ++i) {
    const auto a = static_cast<GameAction>(i);
    if (Of(device, a) == control) return a;
  }
  // Reached only when no action is bound to the control. With the defaults, "leftArrow" is in no
  // row, yet it comes back as MoveLeft.
  return HeldForGood(device, control);
}

bool KeptByTheGame(BindingDevice device, std::string_view c) {
  if (device == BindingDevice::Pad) return c == "buttonNorth";
  return c == "tab" || c == "enter" || c == "backspace" || c == "m" || c == "f3" || c == "f11" || c == "f12";
}

bool Bindable(BindingDevice device, std::string_view c) {
  if (device == BindingDevice::Pad)
    return std::any_of(std::begin(kPadButtons), std::end(kPadButtons),
                       [c](const PadWords& w) { return c == w.button; });
  if (IsLetter(c) || IsDigitKey(c) || IsFunctionKey(c)) return true;
  return std::any_of(std::begin(kNamedKeys), std::end(kNamedKeys),
                     [c](const KeyWords& w) { return c == w.key; });
}

Rebinding Rebind(Bindings& b, BindingDevice device, GameAction action, std::string_view control) {
  // This test comes before the one for kept controls because those are real controls too: "f3"
  // passes here and is then answered with Kept, while a name the device lacks gives Unknown.
  if (!Bindable(device, control)) return {Rebinding::Outcome::Unknown};
  if (KeptByTheGame(device, control)) return {Rebinding::Outcome::Kept};
  // Bound to the action itself, or held by it for good: the action may take it.
  const std::optional<GameAction> bound = [&]() -> std::optional<GameAction> {
    for (int i = 0; i < kGameActions; ++i) {
      const auto a = static_cast<GameAction>(i);
      // The action's own entry is skipped, so asking for the control it already has ends as Bound
      // and not as Held by itself.
      if (a != action && b.Of(device, a) == control) return a;
    }
    return std::nullopt;
  }();
  if (bound) return {Rebinding::Outcome::Held, *bound};
  // Covers controls that stand in no row. If Pause was moved from "escape" to "p", asking for
  // "escape" for Jump still gives Held with Pause, while Pause itself may take it back.
  if (auto held = HeldForGood(device, control); held && *held != action)
    return {Rebinding::Outcome::Held, *held};
  b.Of(device, action) = std::string(control);
  return {Rebinding::Outcome::Bound};
}

std::string FormatBindings(const Bindings& b, BindingDevice device) {
  std::string out;
  for (int i = 0; i < kGameActions; ++i) {
    const auto a = static_cast<GameAction>(i);
    if (i > 0) out += ',';
    out += ActionId(a);
    out += '=';
    out += b.Of(device, a);
  }
  return out;
}

bool ParseBindings(std::string_view text, BindingDevice device, Bindings& into, std::string& why) {
  // All work is done on a copy, so a fault found at any point leaves `into` as it was. The copy
  // also carries the other device's row through unchanged.
  Bindings read = into;
  std::array<bool, kGameActions> seen{};
  std::size_t at = 0;
  // The test is <= so that the empty entry after a trailing comma is still looked at and refused;
  // an empty text fails the same way. After the last real entry, `at` is size + 1 and the loop
  // ends.
  while (at <= text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = text.substr(at, end - at);
    at = end + 1;
    // The first '=' splits the entry: in "jump=space" it is at 4, giving the id "jump" and the
    // control "space".
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      why = "\"" + std::string(entry) + "\" is not action=control";
      return false;
    }
    const std::string_view id = entry.substr(0, eq);
    const std::string_view control = entry.substr(eq + 1);
    int index = -1;
    for (int i = 0; i < kGameActions; ++i) {
      if (id == kActions[i].id) index = i;
    }
    if (index < 0) {
      why = "no action is called \"" + std::string(id) + "\"";
      return false;
    }
    if (seen[static_cast<std::size_t>(index)]) {
      why = "\"" + std::string(id) + "\" is there twice";
      return false;
    }
    seen[static_cast<std::size_t>(index)] = true;
    if (!Bindable(device, control)) {
      why =
          "\"" + std::string(control) + "\" is no " + (device == BindingDevice::Keys ? "key" : "pad button");
      return false;
    }
    if (KeptByTheGame(device, control)) {
      why = "\"" + std::string(control) + "\" is the game's own";
      return false;
    }
    read.Of(device, static_cast<GameAction>(index)) = std::string(control);
  }
  // With each action named once and none missing, no entry of the device's row is left over from
  // `into`.
  for (int i = 0; i < kGameActions; ++i) {
    if (!seen[static_cast<std::size_t>(i)]) {
      why = "\"" + std::string(kActions[i].id) + "\" is missing";
      return false;
    }
  }
  // No control twice, and the controls held for good only by their own action.
  for (int i = 0; i < kGameActions; ++i) {
    const auto a = static_cast<GameAction>(i);
    const std::string& c = read.Of(device, a);
    // Clashes are looked for only after the whole list is read, because until then the row still
    // mixes old and new entries. A list that swaps "a" and "d" is valid, though after its first
    // entry both actions would seem to have "d". Starting at i + 1 compares each pair once.
    for (int j = i + 1; j < kGameActions; ++j) {
      if (read.Of(device, static_cast<GameAction>(j)) == c) {
        why = "\"" + c + "\" is bound to both " + kActions[i].id + " and " + kActions[j].id;
        return false;
      }
    }
    // For example "left=rightArrow" is refused as belonging to right, while "right=rightArrow"
    // passes.
    if (auto held = HeldForGood(device, c); held && *held != a) {
      why = "\"" + c + "\" belongs to " + ActionId(*held);
      return false;
    }
  }
  into = std::move(read);
  return true;
}

std::string KeyLabel(std::string_view key) {
  if (IsLetter(key))
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
  if (IsDigitKey(key)) return std::string(1, key[5]);
  if (IsFunctionKey(key)) return "F" + std::string(key.substr(1));
  for (const KeyWords& w : kNamedKeys) {
    if (key == w.key) return w.label;
  }
  return std::string(key);
}

std::string PadLabel(std::string_view button, GamepadType type) {
  for (const PadWords& w : kPadButtons) {
    // Any type other than DualShock gets the xinput words.
    if (button == w.button) return type == GamepadType::DualShock ? w.dualShock : w.xinput;
  }
  return std::string(button);
}

// The names are copied into keysKey_ and padKey_ before the parameters are moved from. This relies
// on those two members being declared ahead of keys_ and pad_, since members are initialised in
// the order of declaration.
KeptBindings::KeptBindings(std::string keysKey, std::string padKey)
    : keysKey_(keysKey), padKey_(padKey), keys_(std::move(keysKey), ""), pad_(std::move(padKey), "") {}

const Bindings& KeptBindings::Get(const PreferenceStore& store, Log* log) {
  const std::string& keys = keys_.Get(store);
  const std::string& pad = pad_.Get(store);
  // read_ is needed because the seen texts start out empty: without it, two empty lists would look
  // already read and Changes() would stay 0 after the first Get.
  if (read_ && keys == seenKeys_ && pad == seenPad_) return table_;
  read_ = true;
  ++changes_;
  // The texts are remembered before they are parsed, whether or not they turn out readable, so a
  // bad list is logged when it appears and not on each call.
  seenKeys_ = keys;
  seenPad_ = pad;
  // Starting from the defaults is what makes a failed or empty list mean the defaults, as
  // ParseBindings writes nothing when it fails. Each list touches only its own device's row.
  table_ = Bindings::Defaults();
  const std::pair<BindingDevice, const std::string*> lists[] = {{BindingDevice::Keys, &keys},
                                                                {BindingDevice::Pad, &pad}};
  for (const auto& [device, text] : lists) {
    if (text->empty()) continue;
    std::string why;
    if (!ParseBindings(*text, device, table_, why) && log != nullptr) {
      const std::string& key = device == BindingDevice::Keys ? keysKey_ : padKey_;
      log->Write("stored \"" + key + "\" cannot be read (" + why + "); the default " +
                 (device == BindingDevice::Keys ? "keys" : "pad buttons") + " are used");
    }
  }
  return table_;
}

}  // namespace platform
