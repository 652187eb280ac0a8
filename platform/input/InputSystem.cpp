// The input system's update and device hot-plug. The driver's commands are in InputCommands.cpp.
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InputAction.h"
#include "platform/input/InputPath.h"

namespace platform {

namespace {

// Collects input changes in a queue and, once per update, applies them in order and hands the
// changed controls to the enabled actions. An update refreshes actions whose bindings are out of
// date, drains the queue, then may derive a tilt reading from keys and stick. Handlers can run in
// the middle of this, so device removal, action unregistration and asset destruction are deferred
// while the depth counter is above zero. A device generation number, raised on adding and
// removing, tells actions to resolve their bindings again.
std::vector<InputSystem*>& LiveSystems() {
  static std::vector<InputSystem*> live;
  return live;
}

}  // namespace

InputSystem::InputSystem() {
  LiveSystems().push_back(this);
  queue_.reserve(64);
  processing_.reserve(64);
  changed_.reserve(16);
}

// Actions and devices hold pointers back to the system, so both are cut loose before the members,
// including the owned devices, are destroyed.
InputSystem::~InputSystem() {
  for (InputAction* a : actions_) {
    if (a != nullptr) a->DetachSystem();
  }
  for (InputDevice* d : devices_) d->system_ = nullptr;
  auto& live = LiveSystems();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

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
  // The engine gets a bare pointer here, so the object's lifetime rests on the shared pointer
  // given to SetService and the one returned.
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

// Unlike removal, adding takes effect at once, even inside a handler; the raised generation makes
// actions pick the device up when next refreshed or notified.
void InputSystem::Add(std::unique_ptr<InputDevice> device) {
  device->system_ = this;
  device->id_ = nextDeviceId_++;
  devices_.push_back(device.get());
  owned_.push_back(std::move(device));
  ++deviceGeneration_;
}

// Queued rather than done now, so changes queued earlier still reach the device and later ones are
// skipped. A second request before the update is harmless: by then the device has no system.
void InputSystem::RemoveDevice(InputDevice* device) {
  if (device == nullptr || device->system_ != this) return;
  Queued q;
  q.kind = Queued::Kind::Remove;
  q.device = device;
  queue_.push_back(q);
}

InputDevice* InputSystem::FindDevice(std::string_view layoutOrName) const {
  for (InputDevice* d : devices_) {
    if (d->IsLayout(layoutOrName) || EqualsNoCase(d->name(), layoutOrName)) return d;
  }
  return nullptr;
}

std::vector<InputControl*> InputSystem::FindControls(std::string_view path) const {
  std::vector<InputControl*> out;
  ControlPath parsed;
  std::string error;
  // A malformed path gives an empty list, the same as a path that selects nothing; the reason is
  // dropped.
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

void InputSystem::Retire(std::unique_ptr<InputActionAsset> asset) {
  // The parameter owns the asset, so returning destroys it.
  if (depth_ == 0) return;  // destroyed here and now
  retired_.push_back(std::move(asset));
}

void InputSystem::Register(InputAction* action) {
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

std::size_t InputSystem::EnabledActionCount() const {
  return static_cast<std::size_t>(
      std::count_if(actions_.begin(), actions_.end(), [](InputAction* a) { return a != nullptr; }));
}

void InputSystem::Compact() {
  if (depth_ > 0 || !actionsDirty_) return;
  std::erase(actions_, nullptr);
  actionsDirty_ = false;
}

void InputSystem::RefreshActions() {
  // The count is taken first, so actions that handlers enable during the walk, which are appended,
  // wait for a later pass. Indexing also survives the vector reallocating.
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
      // Cleared before Evaluate, so a handler that sets the flag again is not overwritten.
      a->needsRecheck_ = false;
      evaluate = evaluate || a->inProgress();
    }
    if (a->pendingInitialCheck_) {
      a->pendingInitialCheck_ = false;
      // Evaluated even when not in progress, unlike the cases above, so a control already held
      // when the action was enabled can count.
      evaluate = true;
    }
    if (evaluate) a->Evaluate(nullptr);
  }
}

void InputSystem::Notify(std::span<InputControl* const> changed) {
  if (changed.empty()) return;
  InputControl* trigger = changed.front();  // the leaf; its ancestors follow
  const std::size_t n = actions_.size();
  for (std::size_t i = 0; i < n && i < actions_.size(); ++i) {
    InputAction* a = actions_[i];
    if (a == nullptr) continue;
    // A handler earlier in this update may have added a device, after RefreshActions had already
    // run.
    if (a->resolvedGeneration_ != deviceGeneration_) a->Resolve();
    const bool hit =
        std::any_of(changed.begin(), changed.end(), [&](const InputControl* c) { return a->Listens(c); });
    if (hit) a->Evaluate(trigger);
  }
}

void InputSystem::Update() {
  ++updateCount_;
  ++depth_;
  for (InputDevice* d : devices_) {
    if (auto* t = dynamic_cast<Touchscreen*>(d)) t->ClearEnded();
  }
  // Runs before the queue is drained, so newly enabled actions first see the state as it stood
  // before this step's changes.
  RefreshActions();

  // Changes queued by handlers during this update wait for the next one.
  processing_.swap(queue_);
  for (const Queued& q : processing_) {
    if (q.device == nullptr || q.device->system_ != this) continue;  // removed earlier in the queue
    changed_.clear();
    switch (q.kind) {
      case Queued::Kind::Value:
        q.device->Apply(q.control, q.value, &changed_);
        NoteUse(q.device, q.control, q.value);
        break;
      case Queued::Kind::Touch:
        static_cast<Touchscreen*>(q.device)->ApplyTouch(q.touchId, q.phase, q.position, &changed_);
        if (q.phase == TouchPhase::Began) lastUsed_ = q.device;
        break;
      case Queued::Kind::Remove:
        ApplyRemoval(q.device);
        continue;
    }
    // One leaf (with its ancestors) at a time, so a touch that moves a finger and presses the
    // screen reaches each action as separate steps.
    std::size_t start = 0;
    // A run continues while the next entry is the parent of the one before. For x, its stick, then
    // an unrelated button, the runs are {x, stick} and {button}, each led by its leaf.
    while (start < changed_.size()) {
      std::size_t end = start + 1;
      while (end < changed_.size() && changed_[end - 1]->parent() == changed_[end]) ++end;
      Notify(std::span<InputControl* const>(changed_.data() + start, end - start));
      start = end;
    }
  }
  processing_.clear();

  if (emulateAccelerometer) EmulateAccelerometer();
  --depth_;
  // Handlers have returned by now, so retired assets can go. The depth must drop first, as Compact
  // does nothing while it is above zero.
  if (depth_ == 0) retired_.clear();
  Compact();
}

void InputSystem::NoteUse(InputDevice* device, const InputControl* control, float value) {
  // Judges the queued value, so a release to 0 never counts, while -0.7 on a stick does. The
  // negated comparison also turns away NaN.
  if (control == nullptr || !(std::fabs(value) >= 0.5f)) return;
  const bool counts = dynamic_cast<Keyboard*>(device) != nullptr ||
                      dynamic_cast<Gamepad*>(device) != nullptr ||
                      (dynamic_cast<Mouse*>(device) != nullptr && control->type() == ControlType::Button);
  if (counts) lastUsed_ = device;
}

void InputSystem::ApplyRemoval(InputDevice* device) {
  // Forgotten before the releases below, so their handlers no longer see this device as last used.
  if (device == lastUsed_) lastUsed_ = nullptr;
  // Release what it held first, so its actions cancel while the device is still theirs.
  for (const auto& c : device->allControls()) {
    if (!c->IsLeaf() || c->ReadValue() == 0.0f) continue;
    changed_.clear();
    device->Apply(c.get(), 0.0f, &changed_);
    Notify(changed_);
  }
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
  // From here, changes still queued for the device are skipped by Update; the object itself stays
  // in owned_.
  device->system_ = nullptr;
  ++deviceGeneration_;
  RefreshActions();
}

void InputSystem::KeepBindings(Engine& engine, std::string keysKey, std::string padKey) {
  // The engine is kept as a plain pointer and read on later lookups, so it must outlive its use
  // here.
  bindingsEngine_ = &engine;
  kept_ = std::make_unique<KeptBindings>(std::move(keysKey), std::move(padKey));
}

const Bindings& InputSystem::CurrentBindings() {
  if (kept_ == nullptr || bindingsEngine_ == nullptr) return Bindings::Defaults();
  return kept_->Get(bindingsEngine_->prefs(), &bindingsEngine_->log);
}

void InputSystem::EmulateAccelerometer() {
  auto* acc = First<Accelerometer>();
  // With a real reading feeding the device, emulation must not overwrite it.
  if (acc == nullptr || !acc->emulated) return;
  const Bindings& b = CurrentBindings();
  const auto down = [](const InputDevice* d, const std::string& control) {
    const InputControl* c = d->FindControl(control);
    return c != nullptr && c->IsPressed();
  };
  float dir = 0.0f;
  // The arrows steer whatever the bound keys are.
  if (const Keyboard* k = First<Keyboard>()) {
    // The arrow and the bound key share one test, so holding both adds 1, not 2.
    if (k->IsKeyDown("rightArrow") || down(k, b.Of(BindingDevice::Keys, GameAction::MoveRight))) dir += 1.0f;
    if (k->IsKeyDown("leftArrow") || down(k, b.Of(BindingDevice::Keys, GameAction::MoveLeft))) dir -= 1.0f;
  }
  if (const Gamepad* g = First<Gamepad>()) {
    dir += g->ReadLeftStick().x;
    if (down(g, b.Of(BindingDevice::Pad, GameAction::MoveRight))) dir += 1.0f;
    if (down(g, b.Of(BindingDevice::Pad, GameAction::MoveLeft))) dir -= 1.0f;
  }
  // Right arrow plus a stick at 0.6 gives 1.6, clamped to 1, so x is 0.5 at the default tilt;
  // opposite arrows cancel to 0.
  const float x = std::clamp(dir, -1.0f, 1.0f) * emulatedTilt;
  changed_.clear();
  // Applied directly rather than queued, so the tilt follows this step's keys without waiting an
  // update. Only x is written; y and z keep their values.
  acc->Apply(acc->accelerationControl()->children()[0], x, &changed_);
  Notify(changed_);
}

}  // namespace platform
