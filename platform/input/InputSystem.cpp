// The input system's update, device hot-plug and the scenario driver's commands.
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/input/InputAction.h"
#include "platform/input/InputPath.h"

namespace platform {

namespace {

// Live systems in order of construction, newest last. The static is built on first use, so it does
// not depend on the order in which other globals are initialised.
std::vector<InputSystem*>& LiveSystems() {
  static std::vector<InputSystem*> live;
  return live;
}

// The whole text has to be a finite number: "1.5x" leaves characters over, while "inf" and an
// overflowing "1e50" come out infinite, so all three are refused. `out` is written only on
// success.
bool ParseNumber(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// from_chars takes no leading space or plus sign and reports overflow through `ec`. Text such as
// "12a" returns false but has already written 12 to `out`.
bool ParseInt(const std::string& text, int& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

bool ParsePhase(const std::string& text, TouchPhase& out) {
  if (EqualsNoCase(text, "began"))
    out = TouchPhase::Began;
  else if (EqualsNoCase(text, "moved"))
    out = TouchPhase::Moved;
  else if (EqualsNoCase(text, "ended"))
    out = TouchPhase::Ended;
  else if (EqualsNoCase(text, "canceled"))
    out = TouchPhase::Canceled;
  else
    return false;
  return true;
}

bool ParseGamepadType(const std::string& text, GamepadType& out) {
  if (EqualsNoCase(text, "DualShock"))
    out = GamepadType::DualShock;
  else if (EqualsNoCase(text, "XInput"))
    out = GamepadType::XInput;
  else if (EqualsNoCase(text, "Other"))
    out = GamepadType::Other;
  else
    return false;
  return true;
}

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what;
}

}  // namespace

InputSystem::InputSystem() {
  LiveSystems().push_back(this);
  queue_.reserve(64);
  processing_.reserve(64);
  changed_.reserve(16);
}

// Actions and devices are told to let go of the system before its members are destroyed. The null
// test is needed because Unregister can leave empty entries in the list.
InputSystem::~InputSystem() {
  for (InputAction* a : actions_) {
    if (a != nullptr) a->DetachSystem();
  }
  for (InputDevice* d : devices_) d->system_ = nullptr;
  auto& live = LiveSystems();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// The current engine's service wins; without one, the system built last and still alive is used.
InputSystem* InputSystem::Current() {
  if (Engine::HasCurrent()) {
    if (InputSystem* s = Engine::Current().Service<InputSystem>()) return s;
  }
  auto& live = LiveSystems();
  return live.empty() ? nullptr : live.back();
}

std::shared_ptr<InputSystem> InputSystem::Install(Engine& engine) {
  auto system = std::make_shared<InputSystem>();
  system->AddDefaultDevices();
  engine.SetService<InputSystem>(system);
  engine.AddSystem(system.get());
  return system;
}

void InputSystem::AddDefaultDevices() {
  AddDevice<Keyboard>();
  AddDevice<Mouse>();
  AddDevice<Touchscreen>();
  AddDevice<SystemKeys>();
  AddDevice<Accelerometer>();
}

double InputSystem::CurrentTime() const {
  return Engine::HasCurrent() ? Engine::Current().time.unscaledTime : 0.0;
}

void InputSystem::Add(std::unique_ptr<InputDevice> device) {
  device->system_ = this;
  device->id_ = nextDeviceId_++;
  devices_.push_back(device.get());
  // ApplyRemoval takes a device out of devices_ but not out of owned_, so queue entries that still
  // point to a removed device can be tested in Update.
  owned_.push_back(std::move(device));
  // A new generation makes the actions resolve their controls again, in the next RefreshActions or
  // as soon as Notify reaches them.
  ++deviceGeneration_;
}

// Removal goes through the queue, so changes made before it are still applied and reported. A
// second removal of the same device in one queue is skipped, because by then its system_ is null.
void InputSystem::RemoveDevice(InputDevice* device) {
  if (device == nullptr || device->system_ != this) return;
  Queued q;
  q.kind = Queued::Kind::Remove;
  q.device = device;
  queue_.push_back(q);
}

// Devices are tried in the order they were added, so "Gamepad" with two pads connected gives the
// older one.
InputDevice* InputSystem::FindDevice(std::string_view layoutOrName) const {
  for (InputDevice* d : devices_) {
    if (d->IsLayout(layoutOrName) || EqualsNoCase(d->name(), layoutOrName)) return d;
  }
  return nullptr;
}

// A path that does not parse gives an empty list, just like one that matches nothing; the parser's
// reason is dropped.
std::vector<InputControl*> InputSystem::FindControls(std::string_view path) const {
  std::vector<InputControl*> out;
  ControlPath parsed;
  std::string error;
  if (!ParseControlPath(path, parsed, error)) return out;
  for (InputDevice* d : devices_) MatchControlPath(parsed, *d, out);
  return out;
}

void InputSystem::QueueValue(InputControl* control, float value) {
  Queued q;
  q.kind = Queued::Kind::Value;
  q.device = control->device();
  q.control = control;
  q.value = value;
  queue_.push_back(q);
}

void InputSystem::QueueTouch(Touchscreen* screen, int touchId, TouchPhase phase, Vec2 position) {
  Queued q;
  q.kind = Queued::Kind::Touch;
  q.device = screen;
  q.touchId = touchId;
  q.phase = phase;
  q.position = position;
  queue_.push_back(q);
}

// During an update a handler may be running from one of the asset's own actions, so the asset is
// kept until the outermost update ends. Outside an update the parameter destroys it on return.
void InputSystem::Retire(std::unique_ptr<InputActionAsset> asset) {
  if (depth_ == 0) return;  // destroyed here and now
  retired_.push_back(std::move(asset));
}

void InputSystem::Register(InputAction* action) {
  // An action registered by a handler may grow the list while it is being walked. The loops go by
  // index and fix their count beforehand, so they survive a reallocation and leave the newcomer
  // for a later pass.
  if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) actions_.push_back(action);
}

void InputSystem::Unregister(InputAction* action) {
  auto it = std::find(actions_.begin(), actions_.end(), action);
  if (it == actions_.end()) return;
  if (depth_ > 0) {
    *it = nullptr;  // an update is walking the list; compacted when it ends
    actionsDirty_ = true;
  } else {
    actions_.erase(it);
  }
}

// Entries emptied by Unregister stay in the list until Compact runs, so size() could count too
// many.
std::size_t InputSystem::EnabledActionCount() const {
  return static_cast<std::size_t>(
      std::count_if(actions_.begin(), actions_.end(), [](InputAction* a) { return a != nullptr; }));
}

void InputSystem::Compact() {
  if (depth_ > 0 || !actionsDirty_) return;
  std::erase(actions_, nullptr);
  actionsDirty_ = false;
}

// Brings actions up to date with the devices and with their own pending flags. It runs before the
// queue is applied and again after each removal. Evaluate gets null because no control change
// caused it.
void InputSystem::RefreshActions() {
  const std::size_t n = actions_.size();
  for (std::size_t i = 0; i < n && i < actions_.size(); ++i) {
    InputAction* a = actions_[i];
    if (a == nullptr) continue;
    bool evaluate = false;
    if (a->resolvedGeneration_ != deviceGeneration_) {
      a->Resolve();
      evaluate = a->inProgress();  // a control it was using may have gone
    }
    if (a->needsRecheck_) {
      // Flags are cleared before Evaluate, so one raised again by a handler is kept for the next
      // pass.
      a->needsRecheck_ = false;
      evaluate = evaluate || a->inProgress();
    }
    if (a->pendingInitialCheck_) {
      a->pendingInitialCheck_ = false;
      // Unlike the two cases above, this one evaluates the action even when it is not in progress.
      evaluate = true;
    }
    if (evaluate) a->Evaluate(nullptr);
  }
}

// Expects one leaf followed by its ancestors. An action listening to several of them, say a stick
// and its x axis, is still evaluated once, with the leaf as the trigger.
void InputSystem::Notify(std::span<InputControl* const> changed) {
  if (changed.empty()) return;
  InputControl* trigger = changed.front();  // the leaf; its ancestors follow
  const std::size_t n = actions_.size();
  for (std::size_t i = 0; i < n && i < actions_.size(); ++i) {
    InputAction* a = actions_[i];
    if (a == nullptr) continue;
    // A handler called earlier in this loop may have changed the set of devices, so the generation
    // is compared for each action and not once before the loop.
    if (a->resolvedGeneration_ != deviceGeneration_) a->Resolve();
    const bool hit =
        std::any_of(changed.begin(), changed.end(), [&](const InputControl* c) { return a->Listens(c); });
    if (hit) a->Evaluate(trigger);
  }
}

// The order is fixed: drop fingers that ended last time, refresh actions, apply the queue one
// entry at a time, emulate tilt, then clean up. Handlers run between entries, so they see the
// values as of that entry and not the final state of the queue.
void InputSystem::Update() {
  ++updateCount_;
  ++depth_;
  // This has to come before the queue is applied. A finger that ends below then keeps its slot
  // until the next update and can be read as Ended in between.
  for (InputDevice* d : devices_) {
    if (auto* t = dynamic_cast<Touchscreen*>(d)) t->ClearEnded();
  }
  RefreshActions();

  // Changes queued by handlers during this update wait for the next one.
  processing_.swap(queue_);
  for (const Queued& q : processing_) {
    if (q.device == nullptr || q.device->system_ != this) continue;  // removed earlier in the queue
    changed_.clear();
    switch (q.kind) {
      case Queued::Kind::Value:
        q.device->Apply(q.control, q.value, &changed_);
        // This passes the value as queued, not as ShapeValue stored it.
        NoteUse(q.device, q.control, q.value);
        break;
      case Queued::Kind::Touch:
        static_cast<Touchscreen*>(q.device)->ApplyTouch(q.touchId, q.phase, q.position, &changed_);
        if (q.phase == TouchPhase::Began) lastUsed_ = q.device;
        break;
      case Queued::Kind::Remove:
        ApplyRemoval(q.device);
        // ApplyRemoval has already notified for each control and reused changed_, so the grouping
        // below must not see what is left in it.
        continue;
    }
    // One leaf (with its ancestors) at a time, so a touch that moves a finger and presses the
    // screen reaches each action as separate steps.
    std::size_t start = 0;
    // A group grows while the next entry is the parent of the one before. With changed_ holding a
    // leaf, its parent and an unrelated press, `end` stops at 2, giving the groups [0, 2) and [2,
    // 3).
    while (start < changed_.size()) {
      std::size_t end = start + 1;
      while (end < changed_.size() && changed_[end - 1]->parent() == changed_[end]) ++end;
      Notify(std::span<InputControl* const>(changed_.data() + start, end - start));
      start = end;
    }
  }
  processing_.clear();

  // Runs after the queue so that tilt follows the keys and stick as this update left them.
  if (emulateAccelerometer) EmulateAccelerometer();
  // The depth has to drop first: Compact does nothing while it is above 0, and actions that
  // unregister as retired assets are destroyed are then erased directly.
  --depth_;
  if (depth_ == 0) retired_.clear();
  Compact();
}

void InputSystem::NoteUse(InputDevice* device, const InputControl* control, float value) {
  // Written as a negated >= so that NaN is turned away too. The threshold keeps releases and
  // slight stick movement from changing the last used device.
  if (control == nullptr || !(std::fabs(value) >= 0.5f)) return;
  const bool counts = dynamic_cast<Keyboard*>(device) != nullptr ||
                      dynamic_cast<Gamepad*>(device) != nullptr ||
                      (dynamic_cast<Mouse*>(device) != nullptr && control->type() == ControlType::Button);
  if (counts) lastUsed_ = device;
}

void InputSystem::ApplyRemoval(InputDevice* device) {
  // Cleared first so that lastUsed_ does not go on naming a device that has left.
  if (device == lastUsed_) lastUsed_ = nullptr;
  // Release what it held first, so its actions cancel while the device is still theirs.
  for (const auto& c : device->allControls()) {
    if (!c->IsLeaf() || c->ReadValue() == 0.0f) continue;
    // changed_ is emptied for each control because Notify takes its first entry as the trigger.
    changed_.clear();
    device->Apply(c.get(), 0.0f, &changed_);
    Notify(changed_);
  }
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
  device->system_ = nullptr;
  // The device has to be out of devices_ before the generation changes, so that the refresh
  // resolves actions against the remaining devices. Actions in progress are then evaluated again.
  ++deviceGeneration_;
  RefreshActions();
}

// Keys and stick add up before clamping: d held with the stick at 0.5 gives 1.5, clamped to 1 and
// multiplied by emulatedTilt. Opposite keys cancel out.
void InputSystem::EmulateAccelerometer() {
  auto* acc = First<Accelerometer>();
  if (acc == nullptr || !acc->emulated) return;
  float dir = 0.0f;
  if (const Keyboard* k = First<Keyboard>()) {
    if (k->IsKeyDown("rightArrow") || k->IsKeyDown("d")) dir += 1.0f;
    if (k->IsKeyDown("leftArrow") || k->IsKeyDown("a")) dir -= 1.0f;
  }
  if (const Gamepad* g = First<Gamepad>()) dir += g->ReadLeftStick().x;
  const float x = std::clamp(dir, -1.0f, 1.0f) * emulatedTilt;
  changed_.clear();
  // Applied directly and not queued, so actions see the tilt in the same update. Only the x child
  // is written; y and z keep their values. An unchanged x leaves changed_ empty and Notify returns
  // at once.
  acc->Apply(acc->accelerationControl()->children()[0], x, &changed_);
  Notify(changed_);
}

// --- the scenario driver ---

std::string InputSystem::CheckCommand(std::string_view verb, const std::vector<std::string>& args) {
  const auto arity = [&](std::size_t min, std::size_t max, const char* usage) -> std::string {
    if (args.size() < min || args.size() > max) return std::string(verb) + " takes " + usage;
    return {};
  };
  const auto path = [&](const std::string& text) -> std::string {
    ControlPath parsed;
    std::string error;
    if (!ParseControlPath(text, parsed, error)) return error;
    // "<Gamepad>" alone is a valid path for the parser, but there is no control in it to press or
    // set.
    if (parsed.parts.empty()) return "control path \"" + text + "\" names a device but no control";
    return {};
  };
  const auto numbers = [&](std::size_t from) -> std::string {
    for (std::size_t i = from; i < args.size(); ++i) {
      float v;
      if (!ParseNumber(args[i], v)) return "\"" + args[i] + "\" is not a number";
    }
    return {};
  };
  std::string e;
  if (verb == "press") {
    // Each check leaves its message in `e` and the first that is not empty is returned. The count
    // has to be checked first, as the next line reads args[0].
    if (!(e = arity(1, 2, "a control path and an optional value")).empty()) return e;
    if (!(e = path(args[0])).empty()) return e;
    return numbers(1);
  }
  if (verb == "release") {
    if (!(e = arity(1, 1, "a control path")).empty()) return e;
    return path(args[0]);
  }
  if (verb == "set") {
    if (!(e = arity(2, 4, "a control path and one to three values")).empty()) return e;
    if (!(e = path(args[0])).empty()) return e;
    return numbers(1);
  }
  if (verb == "touch") {
    // Three arguments are refused because they would give x without y.
    if (args.size() != 2 && args.size() != 4)
      return "touch takes an id, a phase (began, moved, ended, canceled) and optionally x y";
    int id;
    if (!ParseInt(args[0], id)) return "touch id \"" + args[0] + "\" is not a whole number";
    // Negative ids belong to the system: -1 is the mouse's pointer, the lowest lifts every finger.
    if (id < 0) return "touch id " + args[0] + " is below 0";
    TouchPhase phase;
    if (!ParsePhase(args[1], phase))
      return "touch phase \"" + args[1] + "\" is not began, moved, ended or canceled";
    return numbers(2);
  }
  if (verb == "tilt") {
    if (!(e = arity(1, 3, "x and optionally y z, in g")).empty()) return e;
    return numbers(0);
  }
  if (verb == "connect") {
    if (!(e = arity(1, 2, "a gamepad type (DualShock, XInput, Other) and an optional name")).empty())
      return e;
    GamepadType t;
    if (!ParseGamepadType(args[0], t))
      return "gamepad type \"" + args[0] + "\" is not DualShock, XInput or Other";
    return {};
  }
  if (verb == "disconnect") return arity(1, 1, "a device name or layout");
  return "unknown input command \"" + std::string(verb) + "\"";
}

// Expects arguments that CheckCommand has accepted: it reads args[0] and args[1] without a size
// check and ignores the parse results.
InputSystem::TouchCommand InputSystem::ReadTouchCommand(const std::vector<std::string>& args,
                                                        Vec2 screenSize) {
  TouchCommand touch;
  ParseInt(args[0], touch.touchId);
  ParsePhase(args[1], touch.phase);
  float x = 0.0f, y = 0.0f;
  if (args.size() == 4 && ParseNumber(args[2], x) && ParseNumber(args[3], y)) {
    touch.position = {x, y};
  } else {
    // Without coordinates a new finger lands at the centre, (540, 960) on the default screen.
    // Other phases get NaN, which stands for leaving the finger where it is.
    touch.position =
        touch.phase == TouchPhase::Began ? screenSize * 0.5f : Vec2{std::nanf(""), std::nanf("")};
  }
  return touch;
}

// Returns an empty string on success, otherwise the reason. Values, touches and removals are only
// queued here, so their effect shows after the next Update.
std::string InputSystem::RunCommand(std::string_view verb, const std::vector<std::string>& args) {
  if (std::string e = CheckCommand(verb, args); !e.empty()) return e;
  std::vector<float> values;
  // Numbers start after the id and phase for touch, at once for tilt and after the path otherwise.
  // CheckCommand has already parsed them, so the result of ParseNumber is not tested.
  for (std::size_t i = (verb == "touch" ? 2 : verb == "tilt" ? 0 : 1); i < args.size(); ++i) {
    float v = 0.0f;
    if (verb != "connect" && verb != "disconnect") ParseNumber(args[i], v);
    values.push_back(v);
  }

  if (verb == "connect") {
    GamepadType t;
    ParseGamepadType(args[0], t);
    AddGamepad(t, args.size() > 1 ? args[1] : std::string{});
    return {};
  }
  if (verb == "disconnect") {
    InputDevice* d = FindDevice(args[0]);
    if (d == nullptr) return "no connected device is called or laid out as \"" + args[0] + "\"";
    RemoveDevice(d);
    return {};
  }
  if (verb == "tilt") {
    auto* acc = First<Accelerometer>();
    if (acc == nullptr) return "no accelerometer is connected";
    // Starting from the current reading lets "tilt 0.5" change x and keep y and z.
    Vec3 v = acc->acceleration();
    v.x = values[0];
    if (values.size() > 1) v.y = values[1];
    if (values.size() > 2) v.z = values[2];
    // Without this, EmulateAccelerometer would overwrite x at the end of the next update.
    acc->emulated = false;
    acc->SetAcceleration(v);
    return {};
  }
  if (verb == "touch") {
    auto* screen = First<Touchscreen>();
    if (screen == nullptr) return "no touchscreen is connected";
    const TouchCommand touch = ReadTouchCommand(args, screen->screenSize);
    screen->QueueTouch(touch.touchId, touch.phase, touch.position);
    return {};
  }

  // press / release / set on a control path.
  std::vector<InputControl*> found = FindControls(args[0]);
  if (found.empty()) return "no connected device has a control at \"" + args[0] + "\"";
  // A path may match several controls, for instance on two gamepads; the command acts on the
  // first, which belongs to the device added earliest.
  InputControl* control = found.front();
  InputDevice* device = control->device();

  if (auto* screen = dynamic_cast<Touchscreen*>(device); screen != nullptr && control == screen->press()) {
    // A touch anywhere: one finger at the centre; a release lifts every finger.
    if (verb == "release" || (!values.empty() && values[0] == 0.0f)) {
      screen->EndAllTouches();
    } else {
      int id = 1000;
      // The id is one above the highest that Touches reports, but at least 1000: with 1003 down it
      // becomes 1004.
      for (const TouchState& t : screen->Touches()) id = std::max(id, t.touchId + 1);
      screen->BeginTouch(id, screen->screenSize * 0.5f);
    }
    return {};
  }

  if (verb == "release") {
    if (control->IsLeaf()) {
      device->QueueValue(control, 0.0f);
    } else {
      // A compound control is released by setting each child to 0, so a stick returns to its
      // centre.
      for (InputControl* c : control->children()) device->QueueValue(c, 0.0f);
    }
    return {};
  }
  // A bare press means 1, which suits a single leaf. On a stick it fails the count below: two
  // values wanted, one given.
  if (verb == "press" && values.empty()) values.push_back(1.0f);
  const std::size_t want = control->IsLeaf() ? 1 : control->children().size();
  if (values.size() != want) {
    return "\"" + args[0] + "\" takes " + Count(want, want == 1 ? "value" : "values") + ", not " +
           std::to_string(values.size());
  }
  // Every value is checked before any is queued, so a refused command changes nothing. QueueValue
  // would clamp a value outside the range; here the caller is told instead. args[i + 1] is the
  // matching text, since args[0] is the path.
  for (std::size_t i = 0; i < want; ++i) {
    InputControl* leaf = control->IsLeaf() ? control : control->children()[i];
    if (values[i] < leaf->minValue() || values[i] > leaf->maxValue()) {
      char range[64];
      std::snprintf(range, sizeof range, "%g..%g", static_cast<double>(leaf->minValue()),
                    static_cast<double>(leaf->maxValue()));
      return "value " + args[i + 1] + " is outside " + range + " for \"" + args[0] + "\"";
    }
  }
  for (std::size_t i = 0; i < want; ++i) {
    device->QueueValue(control->IsLeaf() ? control : control->children()[i], values[i]);
  }
  return {};
}

}  // namespace platform
