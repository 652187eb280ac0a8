// Actions, maps and assets: enabling, binding resolution and the phase machine.
#include "platform/input/InputAction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/input/InputPath.h"
#include "platform/input/InputSystem.h"

namespace platform {

namespace {

// Goes to the engine's log when an engine is current and to stderr otherwise, so actions can also
// report with no engine running.
void InputLog(const std::string& line) {
  if (Engine::HasCurrent()) {
    Engine::Current().log.Write(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// Empty pieces are dropped and nothing is trimmed: ";Pad;;Keys" gives "Pad" and "Keys", while
// "Pad; Keys" gives "Pad" and " Keys".
std::vector<std::string> SplitGroups(std::string_view groups) {
  std::vector<std::string> out;
  while (!groups.empty()) {
    std::size_t semi = groups.find(';');
    std::string_view g = groups.substr(0, semi);
    if (!g.empty()) out.emplace_back(g);
    groups = semi == std::string_view::npos ? std::string_view{} : groups.substr(semi + 1);
  }
  return out;
}

// Names ignore case, ids must match exactly. An item without an id can be found by its name alone,
// so an empty search text does not match on a missing id.
bool MatchesId(const std::string& name, const std::string& id, std::string_view nameOrId) {
  return EqualsNoCase(name, nameOrId) || (!id.empty() && id == nameOrId);
}

}  // namespace

const char* PhaseName(InputActionPhase phase) {
  switch (phase) {
    case InputActionPhase::Disabled:
      return "Disabled";
    case InputActionPhase::Waiting:
      return "Waiting";
    case InputActionPhase::Started:
      return "Started";
    case InputActionPhase::Performed:
      return "Performed";
    case InputActionPhase::Canceled:
      return "Canceled";
  }
  return "?";
}

// --- InputBinding ---

InputBinding InputBinding::MaskByGroup(std::string group) {
  // The fields left empty are wildcards to Matches, so this mask tests the groups and nothing
  // else.
  InputBinding mask;
  mask.groups = std::move(group);
  return mask;
}

std::vector<std::string> InputBinding::GroupList() const {
  return SplitGroups(groups);
}

// This binding is the mask and the argument the candidate. Each empty field of the mask passes, so
// a blank mask matches every binding. One shared group is enough: "Pad;Touch" matches
// "Keys;Touch", but a candidate without groups fails any mask that names one.
bool InputBinding::Matches(const InputBinding& binding) const {
  if (!name.empty() && !EqualsNoCase(name, binding.name)) return false;
  if (!id.empty() && id != binding.id) return false;
  if (!path.empty() && !EqualsNoCase(path, binding.path)) return false;
  if (!action.empty() && !EqualsNoCase(action, binding.action)) return false;
  if (!groups.empty()) {
    const std::vector<std::string> theirs = binding.GroupList();
    bool shared = false;
    for (const std::string& g : GroupList()) {
      shared = shared || std::any_of(theirs.begin(), theirs.end(),
                                     [&](const std::string& t) { return EqualsNoCase(t, g); });
    }
    if (!shared) return false;
  }
  return true;
}

// --- InputControlScheme ---

bool InputControlScheme::SupportsDevices(const std::vector<InputDevice*>& devices) const {
  // Every required entry needs a matching device, though one device may satisfy several. An
  // unreadable path counts as unmet, and a scheme with no required entries is supported even by an
  // empty device list.
  for (const InputDeviceRequirement& r : deviceRequirements) {
    if (r.isOptional) continue;
    ControlPath path;
    std::string error;
    if (!ParseControlPath(r.controlPath, path, error)) return false;
    if (std::none_of(devices.begin(), devices.end(),
                     [&](const InputDevice* d) { return PathSelectsDevice(path, *d); })) {
      return false;
    }
  }
  return true;
}

bool CallbackContext::ReadValueAsButton() const {
  // The size decides, not the sign, so an axis pushed fully negative reads as a button too.
  return std::fabs(value_) >= InputAction::kPressPoint;
}

// --- InputAction ---

InputAction::InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type,
                         std::string expectedControlType, bool initialStateCheck)
    : map_(map),
      name_(std::move(name)),
      id_(std::move(id)),
      type_(type),
      expectedControlType_(std::move(expectedControlType)),
      initialStateCheck_(initialStateCheck) {}

InputAction::~InputAction() {
  // No cancellation here: the handlers' owners may already be half gone.
  if (system_ != nullptr) system_->Unregister(this);
}

// Starts from a clean state in Waiting; a second call changes nothing. Without an input system the
// action still counts as enabled, but Evaluate returns at once.
void InputAction::Enable() {
  if (enabled_) return;
  system_ = InputSystem::Current();
  if (system_ == nullptr) {
    InputLog("input: action \"" + name_ + "\" was enabled with no input system running; it hears nothing");
  }
  enabled_ = true;
  // The new epoch tells an Evaluate or Disable still waiting on a handler that its work is out of
  // date.
  ++epoch_;
  ResetState();
  phase_ = InputActionPhase::Waiting;
  resolvedGeneration_ = 0;
  // Has to follow ResetState, which clears this flag.
  pendingInitialCheck_ = initialStateCheck_;
  if (system_ != nullptr) system_->Register(this);
}

void InputAction::Disable() {
  if (!enabled_) return;
  const bool wasInProgress = inProgress();
  // Kept before ResetState clears it, so the canceled event can still name the control.
  InputControl* control = activeControl_;
  enabled_ = false;
  const std::uint64_t epoch = ++epoch_;
  // The pointer itself stays set until after the canceled event, because Raise reads the event's
  // time from it.
  if (system_ != nullptr) system_->Unregister(this);
  ResetState();
  if (wasInProgress) {
    LifeWatch alive = life_;
    Raise(canceled, InputActionPhase::Canceled, control);
    // The life check comes first, since epoch_ can't be read once the action is destroyed. If a
    // handler called Enable, the cleanup below would wipe the newly enabled state.
    if (alive.expired() || epoch_ != epoch) return;  // the handler re-enabled or destroyed it
  }
  system_ = nullptr;
  sources_.clear();
  controls_.clear();
  resolvedGeneration_ = 0;
  phase_ = InputActionPhase::Disabled;
}

// Leaves the phase, the epoch and the press and release stamps alone; callers set the phase
// themselves.
void InputAction::ResetState() {
  value_ = 0.0f;
  pressed_ = false;
  rearm_ = false;
  activeControl_ = nullptr;
  pendingInitialCheck_ = false;
  needsRecheck_ = false;
}

// Lets go of the system without unregistering or raising canceled. The control lists go with it,
// as they hold plain pointers to controls found through that system's devices.
void InputAction::DetachSystem() {
  system_ = nullptr;
  sources_.clear();
  controls_.clear();
  resolvedGeneration_ = 0;
  ResetState();
  if (enabled_) phase_ = InputActionPhase::Waiting;
}

// Compares update counts, with 0 meaning no press so far: a press stamped at update 41 reads true
// while the count is 41 and false at 42. The stamp follows the press point, not the phase.
bool InputAction::WasPressedThisFrame() const {
  return system_ != nullptr && pressedAt_ != 0 && pressedAt_ == system_->UpdateCount();
}

bool InputAction::WasReleasedThisFrame() const {
  return system_ != nullptr && releasedAt_ != 0 && releasedAt_ == system_->UpdateCount();
}

// Resolves on demand when the device generation has moved on. A disabled action gives an empty
// list, and the returned reference shows later changes, so don't hold it across a device change.
const std::vector<InputControl*>& InputAction::controls() {
  if (system_ != nullptr && resolvedGeneration_ != system_->DeviceGeneration()) Resolve();
  return controls_;
}

// Rebuilds the sources from the bindings, masks and devices. Evaluate reads the sources; controls_
// is the flat list of the same controls.
void InputAction::Resolve() {
  sources_.clear();
  controls_.clear();
  if (system_ == nullptr) return;
  resolvedGeneration_ = system_->DeviceGeneration();
  const InputActionAsset* asset = map_->asset_;
  const std::optional<InputBinding>& assetMask = asset->bindingMask_;
  const std::optional<InputBinding>& mapMask = map_->bindingMask_;
  // A map's device list replaces the asset's, whereas a binding must pass both masks. An unset
  // list admits every device; a list that is set but empty admits none.
  const std::optional<std::vector<InputDevice*>>& deviceList =
      map_->devices_ ? map_->devices_ : asset->devices_;

  const auto live = [&](const InputBinding& b) {
    return (!assetMask || assetMask->Matches(b)) && (!mapMask || mapMask->Matches(b));
  };
  const auto collect = [&](const InputBinding& b, std::vector<InputControl*>& into) {
    ControlPath path;
    std::string error;
    if (!ParseControlPath(b.path, path, error)) return;  // checked when the asset was read
    for (InputDevice* d : system_->devices()) {
      if (deviceList && std::find(deviceList->begin(), deviceList->end(), d) == deviceList->end()) continue;
      MatchControlPath(path, *d, into);
    }
  };

  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    const InputBinding& b = bindings_[i];
    Source source;
    // The composite's own entry is not tested against the masks, only its parts are, so a mask can
    // leave an axis with one working side.
    if (b.isComposite) {
      source.composite = true;
      std::size_t j = i + 1;
      for (; j < bindings_.size() && bindings_[j].isPartOfComposite; ++j) {
        const InputBinding& part = bindings_[j];
        if (!live(part)) continue;
        // Any part not named "negative" counts as positive.
        collect(part, EqualsNoCase(part.name, "negative") ? source.negative : source.positive);
      }
      // Steps over the parts just consumed: a composite at 2 with parts at 3 and 4 stops with j at
      // 5, sets i to 4, and the loop goes on at 5.
      i = j - 1;
    } else if (!b.isPartOfComposite && live(b)) {
      // A plain binding keeps its controls in the negative list merely as storage; Evaluate
      // applies no sign to them.
      collect(b, source.negative);
    }
    if (source.negative.empty() && source.positive.empty()) continue;
    for (auto* list : {&source.negative, &source.positive}) {
      for (InputControl* c : *list) {
        // Two bindings may reach the same control; it stays in both sources but is listed once
        // here.
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) controls_.push_back(c);
      }
    }
    sources_.push_back(std::move(source));
  }
  // Drops a pointer to a control no longer listened to. Phase and value stay, so the next Evaluate
  // can still raise canceled for an action in progress.
  if (activeControl_ != nullptr && !Listens(activeControl_)) activeControl_ = nullptr;
}

bool InputAction::Listens(const InputControl* control) const {
  return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

void InputAction::Raise(Event<CallbackContext&>& event, InputActionPhase phase, InputControl* control) {
  // Phase and value are set before the handlers run, so one that asks the action sees what the
  // context says. Callers must store value_ first.
  phase_ = phase;
  CallbackContext ctx;
  ctx.action_ = this;
  ctx.phase_ = phase;
  ctx.control_ = control;
  ctx.time_ = system_ != nullptr ? system_->CurrentTime() : 0.0;
  ctx.value_ = value_;
  event.Raise(ctx);  // nothing of this action is touched after the handlers ran
}

// Picks one driving control, updates the press state, then steps the phase machine for the
// action's type. The trigger may be null; it settles ties within a composite's side and is the
// control named on cancellation.
void InputAction::Evaluate(InputControl* trigger) {
  if (!enabled_ || system_ == nullptr) return;
  if (resolvedGeneration_ != system_->DeviceGeneration()) Resolve();

  // The driver: the most actuated candidate; on a tie the one already driving keeps it.
  float bestValue = 0.0f;
  float bestMagnitude = 0.0f;
  InputControl* bestControl = nullptr;
  bool bestIsActive = false;
  const auto consider = [&](float value, InputControl* control, bool isActive) {
    const float m = std::fabs(value);
    // Sizes are compared but the signed value is kept. If an earlier source and the active control
    // both read 1.0, the earlier one is taken first and the active one then replaces it; otherwise
    // the first found wins a tie.
    if (m > bestMagnitude || (m == bestMagnitude && m > 0.0f && isActive && !bestIsActive)) {
      bestValue = value;
      bestMagnitude = m;
      bestControl = control;
      bestIsActive = isActive;
    }
  };
  const auto strongest = [&](const std::vector<InputControl*>& list, float& magnitude) {
    InputControl* top = nullptr;
    magnitude = 0.0f;
    for (InputControl* c : list) {
      const float m = c->Magnitude();
      // When two controls on one side are equally strong, the one that triggered this evaluation
      // is reported.
      if (m > magnitude || (m == magnitude && m > 0.0f && c == trigger)) {
        magnitude = m;
        top = c;
      }
    }
    return top;
  };
  for (const Source& s : sources_) {
    if (!s.composite) {
      for (InputControl* c : s.negative) consider(c->ReadValue(), c, c == activeControl_);
      continue;
    }
    // A one-dimensional axis: positive minus negative, so both held cancel out.
    float neg = 0.0f;
    float pos = 0.0f;
    InputControl* negControl = strongest(s.negative, neg);
    InputControl* posControl = strongest(s.positive, pos);
    // With positive at 1.0 and negative at 0.25 the axis reads 0.75. At 1.0 each it reads 0, which
    // consider ignores, so another source can drive the action.
    const float value = std::clamp(pos - neg, -1.0f, 1.0f);
    InputControl* control = pos >= neg ? posControl : negControl;
    const auto has = [&](const std::vector<InputControl*>& l) {
      return std::find(l.begin(), l.end(), activeControl_) != l.end();
    };
    // An active control on either side makes the whole axis the current driver, so reversing
    // direction doesn't lose a tie.
    consider(value, control, activeControl_ != nullptr && (has(s.negative) || has(s.positive)));
  }

  const float magnitude = bestMagnitude;
  const std::uint64_t now = system_->UpdateCount();
  // Between the release and press points the state holds, so a wavering control doesn't flicker.
  // This comes before any event, so handlers already see WasPressedThisFrame and
  // WasReleasedThisFrame up to date.
  if (!pressed_ && magnitude >= kPressPoint) {
    pressed_ = true;
    pressedAt_ = now;
  } else if (pressed_ && magnitude < kReleasePoint) {
    pressed_ = false;
    releasedAt_ = now;
  }

  // A handler may disable, re-enable or destroy the action; then this evaluation is over.
  LifeWatch alive = life_;
  const std::uint64_t epoch = epoch_;
  const auto interrupted = [&] { return alive.expired() || epoch_ != epoch; };
  InputControl* reported = bestControl != nullptr ? bestControl : trigger;

  // Clears value and driver before the handlers run. A false result means the action was changed
  // or destroyed meanwhile, and the caller must not touch its members.
  const auto cancel = [&](InputControl* control) {
    value_ = 0.0f;
    activeControl_ = nullptr;
    Raise(canceled, InputActionPhase::Canceled, control);
    if (interrupted()) return false;
    phase_ = InputActionPhase::Waiting;
    return true;
  };

  // A value action starts on any non-zero reading, performs on each change and cancels at zero.
  // Going from 0.3 to 0.6 performs again, holding 0.6 raises nothing, and a jump from 1 to -1
  // performs without a cancel.
  if (type_ == InputActionType::Value) {
    if (phase_ == InputActionPhase::Waiting) {
      if (magnitude == 0.0f) return;
      value_ = bestValue;
      activeControl_ = bestControl;
      Raise(started, InputActionPhase::Started, reported);
      if (interrupted()) return;
      Raise(performed, InputActionPhase::Performed, reported);
    } else if (magnitude == 0.0f) {
      cancel(trigger != nullptr ? trigger : activeControl_);
    } else if (bestValue != value_) {
      value_ = bestValue;
      activeControl_ = bestControl;
      Raise(performed, InputActionPhase::Performed, reported);
    }
    return;
  }

  // Button.
  if (rearm_) {
    // After a cancel on partial release, the control must return fully to zero before the button
    // can start again; pressing harder from there raises no event.
    if (magnitude > 0.0f) return;
    rearm_ = false;
  }
  switch (phase_) {
    case InputActionPhase::Waiting:
      if (magnitude == 0.0f) return;
      value_ = bestValue;
      activeControl_ = bestControl;
      Raise(started, InputActionPhase::Started, reported);
      // A light touch stops at Started; performed waits until the press point is reached.
      if (interrupted() || magnitude < kPressPoint) return;
      Raise(performed, InputActionPhase::Performed, reported);
      return;
    case InputActionPhase::Started:
      if (magnitude == 0.0f) {
        // Let go before reaching the press point: canceled follows started with no performed
        // between.
        cancel(trigger != nullptr ? trigger : activeControl_);
        return;
      }
      value_ = bestValue;
      activeControl_ = bestControl;
      if (magnitude >= kPressPoint) Raise(performed, InputActionPhase::Performed, reported);
      return;
    case InputActionPhase::Performed:
      // While held, the value and driver follow the control without raising events.
      if (magnitude >= kReleasePoint) {
        value_ = bestValue;
        activeControl_ = bestControl;
        return;
      }
      // rearm_ is written only if the action survived the handlers unchanged.
      if (cancel(trigger != nullptr ? trigger : activeControl_)) rearm_ = magnitude > 0.0f;
      return;
    default:
      return;
  }
}

// --- InputActionMap ---

std::vector<InputBinding> InputActionMap::bindings() const {
  // order_ holds an action and an index for each entry, so the list keeps the map's order across
  // actions. The result is a copy; editing it changes no action.
  std::vector<InputBinding> out;
  out.reserve(order_.size());
  for (const BindingRef& r : order_) out.push_back(r.action->bindings_[r.index]);
  return out;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
  for (const auto& a : actions_) {
    if (MatchesId(a->name_, a->id_, nameOrId)) return a.get();
  }
  if (throwIfNotFound) {
    throw InputAssetError("no action \"" + std::string(nameOrId) + "\" in action map \"" + name_ + "\"");
  }
  return nullptr;
}

void InputActionMap::Enable() {
  for (const auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
  for (const auto& a : actions_) a->Disable();
}

// One enabled action is enough, so a partly enabled map reads as enabled and an empty one as
// disabled.
bool InputActionMap::enabled() const {
  return std::any_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->enabled(); });
}

void InputActionMap::SetBindingMask(std::optional<InputBinding> mask) {
  // Stored before the actions are invalidated, so their next resolution sees the new mask. Passing
  // no value lifts it.
  bindingMask_ = std::move(mask);
  for (const auto& a : actions_) a->InvalidateResolution();
}

void InputActionMap::SetDevices(std::optional<std::vector<InputDevice*>> devices) {
  // Passing no value falls back to the asset's list. Resolve only compares these pointers with the
  // system's devices.
  devices_ = std::move(devices);
  for (const auto& a : actions_) a->InvalidateResolution();
}

// --- InputActionAsset ---

InputActionAsset::~InputActionAsset() = default;

std::vector<InputBinding> InputActionAsset::bindings() const {
  std::vector<InputBinding> out;
  for (const auto& m : maps_) {
    std::vector<InputBinding> b = m->bindings();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

std::vector<InputAction*> InputActionAsset::actions() const {
  std::vector<InputAction*> out;
  for (const auto& m : maps_) {
    for (const auto& a : m->actions_) out.push_back(a.get());
  }
  return out;
}

bool InputActionAsset::Contains(const InputAction* action) const {
  // Follows the action's own links instead of searching, so the pointer must be to a live action.
  return action != nullptr && action->map_ != nullptr && action->map_->asset_ == this;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
  for (const auto& m : maps_) {
    if (MatchesId(m->name_, m->id_, nameOrId)) return m.get();
  }
  if (throwIfNotFound)
    throw InputAssetError("no action map \"" + std::string(nameOrId) + "\" in asset \"" + name_ + "\"");
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
  // Splits at the first slash: "UI/Nav/Up" looks for "Nav/Up" in map "UI" and nowhere else.
  // Without a slash, the first map holding the action wins.
  const std::size_t slash = nameOrId.find('/');
  if (slash != std::string_view::npos) {
    if (const InputActionMap* m = FindActionMap(nameOrId.substr(0, slash))) {
      if (InputAction* a = m->FindAction(nameOrId.substr(slash + 1))) return a;
    }
  } else {
    for (const auto& m : maps_) {
      if (InputAction* a = m->FindAction(nameOrId)) return a;
    }
  }
  if (throwIfNotFound)
    throw InputAssetError("no action \"" + std::string(nameOrId) + "\" in asset \"" + name_ + "\"");
  return nullptr;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
  for (std::size_t i = 0; i < schemes_.size(); ++i) {
    if (EqualsNoCase(schemes_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// The index counts within the returned action's own bindings, not the map's. With no match, action
// becomes null and the result is -1.
int InputActionAsset::FindBinding(const InputBinding& mask, InputAction*& action) const {
  for (const auto& m : maps_) {
    for (const InputActionMap::BindingRef& r : m->order_) {
      if (mask.Matches(r.action->bindings_[r.index])) {
        action = r.action;
        return static_cast<int>(r.index);
      }
    }
  }
  action = nullptr;
  return -1;
}

void InputActionAsset::Enable() {
  for (const auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
  for (const auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
  return std::any_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

// Ends every action without raising canceled, unlike Disable.
void InputActionAsset::Shutdown() {
  for (InputAction* a : actions()) {
    // Must come before DetachSystem, which clears the pointer.
    if (a->system_ != nullptr) a->system_->Unregister(a);
    a->DetachSystem();
    a->enabled_ = false;
    ++a->epoch_;
    // DetachSystem leaves an enabled action in Waiting, so the phase is set after it.
    a->phase_ = InputActionPhase::Disabled;
  }
}

void InputActionAsset::SetBindingMask(std::optional<InputBinding> mask) {
  // Works together with each map's own mask; it does not replace it.
  bindingMask_ = std::move(mask);
  InvalidateResolution();
}

void InputActionAsset::SetDevices(std::optional<std::vector<InputDevice*>> devices) {
  // Affects only maps that have no device list of their own.
  devices_ = std::move(devices);
  InvalidateResolution();
}

void InputActionAsset::InvalidateResolution() {
  for (const auto& m : maps_) {
    for (const auto& a : m->actions_) a->InvalidateResolution();
  }
}

}  // namespace platform
