// The devices' control trees and the queueing of their changes.
#include "platform/input/InputDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input/InputSystem.h"

namespace platform {

// Compares byte by byte, and is the basis for matching control names, aliases, usages and layouts.
// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// --- InputControl ---

float InputControl::ReadValue() const {
  // A leaf returns its stored value, sign included. A compound control has no value of its own and
  // returns the length of its children's values: a stick at x 0.6 and y -0.8 reads 1.0. The
  // direction is lost, so read the children when it matters.
  if (children_.empty()) return value_;
  float sum = 0.0f;
  for (const InputControl* c : children_) sum += c->ReadValue() * c->ReadValue();
  return std::sqrt(sum);
}

// Makes a leaf axis comparable with a button: a stick axis at -1 is as actuated as one at 1.
float InputControl::Magnitude() const {
  return std::fabs(ReadValue());
}

bool InputControl::HasUsage(std::string_view usage) const {
  return std::any_of(usages_.begin(), usages_.end(),
                     [&](const std::string& u) { return EqualsNoCase(u, usage); });
}

// The control's own name is tried first, then its aliases, so "cross" finds buttonSouth on a pad
// that lists that alias.
bool InputControl::Matches(std::string_view nameOrAlias) const {
  if (EqualsNoCase(name_, nameOrAlias)) return true;
  return std::any_of(aliases_.begin(), aliases_.end(),
                     [&](const std::string& a) { return EqualsNoCase(a, nameOrAlias); });
}

// Built from the top-level control down, without the device name, as in "leftStick/x". FindControl
// takes the same form.
std::string InputControl::Path() const {
  return parent_ != nullptr ? parent_->Path() + "/" + name_ : name_;
}

// --- InputDevice ---

InputDevice::InputDevice(std::vector<std::string> layouts, std::string name)
    : layouts_(std::move(layouts)), name_(std::move(name)) {
  // An unnamed device takes its first layout as its name, so the layout list must not be empty in
  // that case.
  if (name_.empty()) name_ = layouts_.front();
}

bool InputDevice::IsLayout(std::string_view layout) const {
  return std::any_of(layouts_.begin(), layouts_.end(),
                     [&](const std::string& l) { return EqualsNoCase(l, layout); });
}

// The device owns the control through all_, while the parent, child and top-level lists hold raw
// pointers. Each control is allocated separately, so those pointers survive the growth of all_.
// Children keep the order in which they were added, and other code relies on it.
InputControl* InputDevice::AddControl(std::string name, ControlType type, InputControl* parent,
                                      std::vector<std::string> aliases, std::vector<std::string> usages) {
  auto c = std::unique_ptr<InputControl>(new InputControl());
  c->name_ = std::move(name);
  c->type_ = type;
  c->aliases_ = std::move(aliases);
  c->usages_ = std::move(usages);
  c->device_ = this;
  c->parent_ = parent;
  // Axes run both ways, so their lower limit becomes -1 here; other types keep the default range.
  if (type == ControlType::Axis) c->min_ = -1.0f;
  InputControl* raw = c.get();
  all_.push_back(std::move(c));
  if (parent != nullptr) {
    parent->children_.push_back(raw);
  } else {
    topLevel_.push_back(raw);
  }
  return raw;
}

// Adds the compound control and then its axes as x, y, z. Readers and the vector overloads of
// QueueValue pick the children by index, so this order must not change.
InputControl* InputDevice::AddVector(std::string name, ControlType type, float min, float max,
                                     InputControl* parent) {
  InputControl* v = AddControl(std::move(name), type, parent);
  for (const char* axis : {"x", "y", "z"}) {
    // A Vector2 stops before z and so has exactly two children.
    if (type == ControlType::Vector2 && axis[0] == 'z') break;
    SetRange(AddControl(axis, ControlType::Axis, v), min, max);
  }
  return v;
}

void InputDevice::SetRange(InputControl* control, float min, float max) {
  control->min_ = min;
  control->max_ = max;
}

// Takes one path segment per round and searches one level deeper each time: "leftStick/x" first
// finds leftStick among the top-level controls, then x among its children. An empty path returns
// null, as does a segment that matches nothing.
InputControl* InputDevice::FindControl(std::string_view relativePath) const {
  const std::vector<InputControl*>* level = &topLevel_;
  InputControl* found = nullptr;
  while (!relativePath.empty()) {
    std::size_t slash = relativePath.find('/');
    std::string_view part = relativePath.substr(0, slash);
    found = nullptr;
    // The first match in the order of creation wins, so if two siblings share a name or alias, the
    // earlier one is found.
    for (InputControl* c : *level) {
      if (c->Matches(part)) {
        found = c;
        break;
      }
    }
    if (found == nullptr) return nullptr;
    level = &found->children_;
    relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
  }
  return found;
}

// Refuses a null control, one of another device, and NaN or infinity. True means that the value
// was accepted, not that it changed anything.
bool InputDevice::QueueValue(InputControl* control, float value) {
  if (control == nullptr || control->device_ != this || !std::isfinite(value)) return false;
  if (!control->IsLeaf()) {
    // One number for a compound control sets its first child; the rest stay.
    return QueueValue(control->children_.front(), value);
  }
  // Shaping comes before the clamp, since it can push a value out of range. With a stick deadzone
  // of 0.2, a raw 1.4 is shaped to 1.5 and then held at 1.
  value = std::clamp(ShapeValue(control, value), control->min_, control->max_);
  // A device that belongs to a system hands its changes over to be queued. One without a system
  // has no queue, so the value is written at once and no changed list is kept.
  if (system_ != nullptr) {
    system_->QueueValue(control, value);
  } else {
    Apply(control, value, nullptr);
  }
  return true;
}

// Both numbers are checked before either is queued, so a bad y cannot leave a new x behind on its
// own.
bool InputDevice::QueueValue(InputControl* control, Vec2 value) {
  if (control == nullptr || control->children_.size() < 2) return false;
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) return false;
  return QueueValue(control->children_[0], value.x) && QueueValue(control->children_[1], value.y);
}

bool InputDevice::QueueValue(InputControl* control, Vec3 value) {
  if (control == nullptr || control->children_.size() < 3) return false;
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) return false;
  return QueueValue(control->children_[0], value.x) && QueueValue(control->children_[1], value.y) &&
         QueueValue(control->children_[2], value.z);
}

// A path that matches no control gives null, which QueueValue refuses, so a wrong name shows up as
// false.
bool InputDevice::Set(std::string_view controlPath, float value) {
  return QueueValue(FindControl(controlPath), value);
}

// Writes one leaf. An equal value returns early and reports no change.
void InputDevice::Apply(InputControl* control, float value, std::vector<InputControl*>* changed) {
  if (control->value_ == value) return;
  control->value_ = value;
  if (changed == nullptr) return;
  // Parents are reported along with the leaf, since a binding may name the whole stick and not its
  // x axis. Nothing removes duplicates: when x and y both change, the stick is listed twice.
  for (InputControl* c = control; c != nullptr; c = c->parent_) changed->push_back(c);
}

// --- Keyboard ---

Keyboard::Keyboard() : InputDevice({"Keyboard"}, "Keyboard") {
  for (char c = 'a'; c <= 'z'; ++c) AddControl(std::string(1, c), ControlType::Button);
  // Names are appended rather than built with operator+, which g++ 12 warns about wrongly.
  for (char c = '0'; c <= '9'; ++c) {
    // Digits are named "digit0" to "digit9", with the bare digit as an alias, so "digit1" and "1"
    // find the same key.
    std::string name = "digit";
    name.push_back(c);
    AddControl(std::move(name), ControlType::Button, nullptr, {std::string(1, c)});
  }
  for (int f = 1; f <= 12; ++f) {
    std::string name = "f";
    name.append(std::to_string(f));
    AddControl(std::move(name), ControlType::Button);
  }
  struct Named {
    const char* name;
    std::vector<std::string> aliases;
  };
  // The short aliases belong to one key each: "shift", "ctrl" and "alt" mean the left one and do
  // not cover the right.
  const Named named[] = {
      {"space", {}},
      {"enter", {"return"}},
      {"tab", {}},
      {"backspace", {}},
      {"escape", {"esc"}},
      {"leftShift", {"shift"}},
      {"rightShift", {}},
      {"leftCtrl", {"ctrl"}},
      {"rightCtrl", {}},
      {"leftAlt", {"alt"}},
      {"rightAlt", {}},
      {"upArrow", {"up"}},
      {"downArrow", {"down"}},
      {"leftArrow", {"left"}},
      {"rightArrow", {"right"}},
      {"delete", {}},
      {"insert", {}},
      {"home", {}},
      {"end", {}},
      {"pageUp", {}},
      {"pageDown", {}},
      {"minus", {}},
      {"equals", {}},
      {"comma", {}},
      {"period", {}},
      {"slash", {}},
      {"backslash", {}},
      {"semicolon", {}},
      {"quote", {}},
      {"backquote", {}},
      {"leftBracket", {}},
      {"rightBracket", {}},
  };
  for (const Named& n : named) AddControl(n.name, ControlType::Button, nullptr, n.aliases);
}

// An unknown key name counts as not pressed.
bool Keyboard::IsKeyDown(std::string_view name) const {
  const InputControl* k = key(name);
  return k != nullptr && k->IsPressed();
}

// Null when there is no current input system, so callers have to check. The other devices'
// Current() methods work the same way.
Keyboard* Keyboard::Current() {
  InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->First<Keyboard>() : nullptr;
}

// --- Mouse ---

Mouse::Mouse() : InputDevice({"Mouse", "Pointer"}, "Mouse") {
  // The wide limits are there because positions and scroll amounts are not confined to -1 to 1,
  // the default range of an axis.
  position_ = AddVector("position", ControlType::Vector2, -1e6f, 1e6f);
  // The alias lets "press" work on both Pointer devices, as the touchscreen has a control of that
  // name.
  left_ = AddControl("leftButton", ControlType::Button, nullptr, {"press"});
  AddControl("rightButton", ControlType::Button);
  AddControl("middleButton", ControlType::Button);
  AddVector("scroll", ControlType::Vector2, -1e6f, 1e6f);
}

Vec2 Mouse::ReadPosition() const {
  return {position_->children()[0]->ReadValue(), position_->children()[1]->ReadValue()};
}

Mouse* Mouse::Current() {
  InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->First<Mouse>() : nullptr;
}

// --- Touchscreen ---

Touchscreen::Touchscreen() : InputDevice({"Touchscreen", "Pointer"}, "Touchscreen") {
  // These two screen-wide controls are derived from the slots at the end of ApplyTouch, so that
  // one binding can follow touches without knowing which slot is in use.
  press_ = AddControl("press", ControlType::Button);
  position_ = AddVector("position", ControlType::Vector2, -1e6f, 1e6f);
  // Every slot's controls are created up front, so a finger going down only changes values and
  // never the control tree.
  for (int i = 0; i < kMaxTouches; ++i) {
    Slot& s = slots_[static_cast<std::size_t>(i)];
    std::string name = "touch";
    name.append(std::to_string(i));
    s.control = AddControl(std::move(name), ControlType::Touch);
    s.press = AddControl("press", ControlType::Button, s.control);
    s.position = AddVector("position", ControlType::Vector2, -1e6f, 1e6f, s.control);
  }
}

// Touches are queued as whole events and not as separate control values, because choosing a slot
// depends on the touch id and the phase together.
void Touchscreen::QueueTouch(int touchId, TouchPhase phase, Vec2 position) {
  // A non-finite position keeps where the finger is, except for a new finger.
  const bool finite = std::isfinite(position.x) && std::isfinite(position.y);
  if (!finite && phase == TouchPhase::Began) return;
  if (system_ != nullptr) {
    system_->QueueTouch(this, touchId, phase, position);
  } else {
    ApplyTouch(touchId, phase, position, nullptr);
  }
}

// The caller need not know where the finger was: the NaN position passes the check in QueueTouch,
// which refuses it only for a new finger, and ApplyTouch then keeps the last position.
void Touchscreen::EndTouch(int touchId) {
  QueueTouch(touchId, TouchPhase::Ended, {std::nanf(""), std::nanf("")});
}

// Runs one touch event in three steps: find or claim the finger's slot, copy its state into the
// slot's controls, then work out the screen-wide controls from all slots. These writes go straight
// to Apply, without the shaping and clamping in QueueValue.
void Touchscreen::ApplyTouch(int touchId, TouchPhase phase, Vec2 position,
                             std::vector<InputControl*>* changed) {
  // Applies the phase to every finger that is down, by calling itself with each one's id. The NaN
  // position leaves each finger where it was.
  if (touchId == kAllTouches) {
    for (const Slot& s : slots_) {
      if (s.used && s.press->ReadValue() > 0.5f)
        ApplyTouch(s.state.touchId, phase, {std::nanf(""), std::nanf("")}, changed);
    }
    return;
  }
  Slot* slot = nullptr;
  for (Slot& s : slots_) {
    // Finished touches are skipped although their slots stay in use until ClearEnded. If the same
    // id goes down again before then, it gets a fresh slot and the ended touch can still be read.
    if (s.used && s.state.touchId == touchId && s.state.phase != TouchPhase::Ended &&
        s.state.phase != TouchPhase::Canceled) {
      slot = &s;
    }
  }
  const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
  if (slot == nullptr) {
    if (phase != TouchPhase::Began) return;  // a move or an end of a finger we never saw
    for (Slot& s : slots_) {
      if (!s.used) {
        slot = &s;
        break;
      }
    }
    if (slot == nullptr) return;  // an eleventh finger
    slot->used = true;
    // The position is stored twice because a new touch starts where it currently is.
    slot->state = TouchState{touchId, position, position, TouchPhase::Began};
  } else {
    // A second Began for a finger that is already down is taken as a move, so it claims no other
    // slot.
    slot->state.phase = phase == TouchPhase::Began ? TouchPhase::Moved : phase;
    // A cancelled touch keeps its last position even when the event carries a finite one.
    if (phase != TouchPhase::Canceled && std::isfinite(position.x) && std::isfinite(position.y)) {
      slot->state.position = position;
    }
  }
  Apply(slot->position->children()[0], slot->state.position.x, changed);
  Apply(slot->position->children()[1], slot->state.position.y, changed);
  // Press is written after the position, and the search below depends on it: a finger that has
  // just ended already reads 0 and is passed over.
  Apply(slot->press, ending ? 0.0f : 1.0f, changed);

  // The screen-wide controls: "press" while any finger is down, "position" of the first one.
  const Slot* first = nullptr;
  // First means the lowest slot that is down, not the finger that has been down longest. If the
  // finger in slot 0 lifts while slot 1 is still held, the position switches to slot 1.
  for (const Slot& s : slots_) {
    if (s.used && s.press->ReadValue() > 0.5f) {
      first = &s;
      break;
    }
  }
  Apply(press_, first != nullptr ? 1.0f : 0.0f, changed);
  // With no finger down, the position is left at its last value, so it can still be read after the
  // release.
  if (first != nullptr) {
    Apply(position_->children()[0], first->state.position.x, changed);
    Apply(position_->children()[1], first->state.position.y, changed);
  }
}

// Carries the slots over to the next step. Ended and cancelled touches give up their slots, which
// is what makes room for new fingers, and began or moved ones become stationary until another
// event arrives.
void Touchscreen::ClearEnded() {
  for (Slot& s : slots_) {
    if (!s.used) continue;
    if (s.state.phase == TouchPhase::Ended || s.state.phase == TouchPhase::Canceled) {
      s.used = false;
    } else if (s.state.phase == TouchPhase::Began || s.state.phase == TouchPhase::Moved) {
      s.state.phase = TouchPhase::Stationary;
    }
  }
}

// Copies the slots in use, in slot order. Touches that have ended are included until ClearEnded
// frees them.
std::vector<TouchState> Touchscreen::Touches() const {
  std::vector<TouchState> out;
  for (const Slot& s : slots_) {
    if (s.used) out.push_back(s.state);
  }
  return out;
}

Touchscreen* Touchscreen::Current() {
  InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->First<Touchscreen>() : nullptr;
}

// --- Gamepad ---

const char* Gamepad::LayoutName(GamepadType type) {
  switch (type) {
    case GamepadType::DualShock:
      return "DualShockGamepad";
    case GamepadType::XInput:
      return "XInputController";
    case GamepadType::Other:
      break;
  }
  return "Gamepad";
}

// The specific layout comes first and the general one second. A binding to "Gamepad" therefore
// fits every pad, while an unnamed pad takes the more specific name from the front of the list.
static std::vector<std::string> GamepadLayouts(GamepadType type) {
  if (type == GamepadType::Other) return {"Gamepad"};
  return {Gamepad::LayoutName(type), "Gamepad"};
}

Gamepad::Gamepad(GamepadType type, std::string name)
    : InputDevice(GamepadLayouts(type), std::move(name)), type_(type) {
  // The type only decides which aliases the buttons get. Control names and their order are the
  // same for each pad, so bindings by position work everywhere.
  const bool ds = type == GamepadType::DualShock;
  const bool xi = type == GamepadType::XInput;
  // Face buttons by position; each family's own names are aliases.
  AddControl("buttonSouth", ControlType::Button, nullptr,
             ds   ? std::vector<std::string>{"cross"}
             : xi ? std::vector<std::string>{"aButton"}
                  : std::vector<std::string>{});
  AddControl("buttonEast", ControlType::Button, nullptr,
             ds   ? std::vector<std::string>{"circle"}
             : xi ? std::vector<std::string>{"bButton"}
                  : std::vector<std::string>{});
  AddControl("buttonWest", ControlType::Button, nullptr,
             ds   ? std::vector<std::string>{"square"}
             : xi ? std::vector<std::string>{"xButton"}
                  : std::vector<std::string>{});
  AddControl("buttonNorth", ControlType::Button, nullptr,
             ds   ? std::vector<std::string>{"triangle"}
             : xi ? std::vector<std::string>{"yButton"}
                  : std::vector<std::string>{});
  AddControl("start", ControlType::Button, nullptr,
             ds   ? std::vector<std::string>{"options"}
             : xi ? std::vector<std::string>{"menu"}
                  : std::vector<std::string>{});
  AddControl("select", ControlType::Button, nullptr,
             ds   ? std::vector<std::string>{"share"}
             : xi ? std::vector<std::string>{"view"}
                  : std::vector<std::string>{});
  AddControl("leftShoulder", ControlType::Button);
  AddControl("rightShoulder", ControlType::Button);
  AddControl("leftTrigger", ControlType::Button);
  AddControl("rightTrigger", ControlType::Button);
  AddControl("leftStickPress", ControlType::Button);
  AddControl("rightStickPress", ControlType::Button);
  leftStick_ = AddVector("leftStick", ControlType::Vector2, -1.0f, 1.0f);
  rightStick_ = AddVector("rightStick", ControlType::Vector2, -1.0f, 1.0f);
  // Built by hand because its children are four buttons, not the x and y axes that AddVector would
  // make.
  InputControl* dpad = AddControl("dpad", ControlType::Vector2);
  for (const char* d : {"up", "down", "left", "right"}) AddControl(d, ControlType::Button, dpad);
}

// Applies the deadzone to stick axes, each on its own, and passes every other control through
// unchanged.
float Gamepad::ShapeValue(const InputControl* leaf, float value) const {
  const InputControl* p = leaf->parent();
  // A deadzone of 0 or less turns shaping off. One of 1 or more does too, which also keeps the
  // division below away from zero.
  if (stickDeadzone <= 0.0f || stickDeadzone >= 1.0f || (p != leftStick_ && p != rightStick_)) return value;
  const float m = std::fabs(value);
  if (m < stickDeadzone) return 0.0f;
  // Rescales what lies beyond the deadzone so that the output starts at 0 and not with a jump.
  // With a deadzone of 0.2, an input of 0.1 gives 0, 0.6 gives 0.5, -0.6 gives -0.5 and 1 stays 1.
  return std::copysign((m - stickDeadzone) / (1.0f - stickDeadzone), value);
}

Vec2 Gamepad::ReadLeftStick() const {
  return {leftStick_->children()[0]->ReadValue(), leftStick_->children()[1]->ReadValue()};
}

Gamepad* Gamepad::Current() {
  InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->First<Gamepad>() : nullptr;
}

// --- Accelerometer ---

Accelerometer::Accelerometer() : InputDevice({"Accelerometer", "Sensor"}, "Accelerometer") {
  // Readings beyond 16 in either direction are clamped when they are queued.
  acceleration_ = AddVector("acceleration", ControlType::Vector3, -16.0f, 16.0f);
}

Vec3 Accelerometer::acceleration() const {
  const auto& c = acceleration_->children();
  return {c[0]->ReadValue(), c[1]->ReadValue(), c[2]->ReadValue()};
}

Accelerometer* Accelerometer::Current() {
  InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->First<Accelerometer>() : nullptr;
}

// --- SystemKeys ---

SystemKeys::SystemKeys() : InputDevice({"SystemKeys"}, "SystemKeys") {
  // Besides its name, this control carries the usage "Back", so HasUsage can find it by its role.
  back_ = AddControl("back", ControlType::Button, nullptr, {}, {"Back"});
}

}  // namespace platform
