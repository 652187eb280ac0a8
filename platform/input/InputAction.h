// Input actions: assets of action maps, actions and their bindings to device controls, control
// schemes, phases with their notifications, and value reads.
//
// Phases. A button action starts when a bound control leaves 0 and is performed when it
// reaches the press point (0.5); a digital button does both in the same step. It is cancelled
// when the control falls back below the release point (0.375), or to 0 before it was performed,
// and starts again only after the control has returned to 0. A value action starts and is
// performed when its value leaves 0, is performed again at every change, and is cancelled
// when the value returns to 0. When several controls are bound, the most actuated one drives
// the action, so a keyboard and a gamepad can share it. Disabling an action in progress
// cancels it.
//
// Initial-state check: an action that has it picks up, at the first input step after it is
// enabled, a control that was already actuated; other actions wait for the next change.
//
// Handlers run in the input step (InputSystem::Update), except for the cancellation that a
// Disable() raises at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/input/InputDevice.h"

namespace platform {

class InputAction;
class InputActionMap;
class InputActionAsset;
class InputSystem;

// A malformed asset text, or a lookup asked to fail for a missing name.
class InputAssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class InputActionType { Value, Button };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };
const char* PhaseName(InputActionPhase phase);

struct InputBinding {
  std::string name;  // a composite's name ("AD") or a part's role ("negative")
  std::string id;
  std::string path;    // a control path, or the composite's kind ("1DAxis")
  std::string groups;  // ";"-separated control-scheme groups
  std::string action;  // the action's name
  bool isComposite = false;
  bool isPartOfComposite = false;

  // A mask that selects the bindings of one group: bindingMask = InputBinding::MaskByGroup("Keyboard").
  static InputBinding MaskByGroup(std::string group);
  // As a mask: every field that is set must match (groups: any group in common; text fields
  // case-insensitive).
  bool Matches(const InputBinding& binding) const;
  std::vector<std::string> GroupList() const;
};

struct InputDeviceRequirement {
  std::string controlPath;  // "<Keyboard>"
  bool isOptional = false;
};

struct InputControlScheme {
  std::string name;
  std::string bindingGroup;
  std::vector<InputDeviceRequirement> deviceRequirements;
  // Every required device is among `devices`.
  bool SupportsDevices(const std::vector<InputDevice*>& devices) const;
};

// What a handler is told: the action, the phase being reported, the control that moved it and
// the action's value at that moment.
class CallbackContext {
 public:
  InputAction* action() const { return action_; }
  InputActionPhase phase() const { return phase_; }
  InputControl* control() const { return control_; }
  double time() const { return time_; }
  bool started() const { return phase_ == InputActionPhase::Started; }
  bool performed() const { return phase_ == InputActionPhase::Performed; }
  bool canceled() const { return phase_ == InputActionPhase::Canceled; }
  template <class T>
  T ReadValue() const {
    static_assert(std::is_same_v<T, float>, "actions carry float values");
    return value_;
  }
  bool ReadValueAsButton() const;

 private:
  friend class InputAction;
  InputAction* action_ = nullptr;
  InputActionPhase phase_ = InputActionPhase::Waiting;
  InputControl* control_ = nullptr;
  double time_ = 0.0;
  float value_ = 0.0f;
};

class InputAction {
 public:
  ~InputAction();
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionType type() const { return type_; }
  const std::string& expectedControlType() const { return expectedControlType_; }
  bool wantsInitialStateCheck() const { return initialStateCheck_; }
  InputActionMap* actionMap() const { return map_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }

  // Handlers: action.performed.Subscribe<&PauseMenu::OnPauseKey>(this), or a callable with
  // an owner component so the subscription dies with it.
  Event<CallbackContext&> started;
  Event<CallbackContext&> performed;
  Event<CallbackContext&> canceled;

  void Enable();
  void Disable();
  bool enabled() const { return enabled_; }
  InputActionPhase phase() const { return phase_; }
  bool inProgress() const {
    return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  }

  template <class T>
  T ReadValue() const {
    static_assert(std::is_same_v<T, float>, "actions carry float values");
    return value_;
  }
  // Actuated at or past the press point (and not yet back below the release point).
  bool IsPressed() const { return pressed_; }
  // The press / release happened in the latest input step.
  bool WasPressedThisFrame() const;
  bool WasReleasedThisFrame() const;
  // The control driving the action, null while it waits.
  InputControl* activeControl() const { return activeControl_; }
  // The controls the bindings resolve to on the current devices, after masks and device lists.
  const std::vector<InputControl*>& controls();

  static constexpr float kPressPoint = 0.5f;
  static constexpr float kReleasePoint = kPressPoint * 0.75f;

 private:
  friend class InputActionMap;
  friend class InputActionAsset;
  friend class InputSystem;
  InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type,
              std::string expectedControlType, bool initialStateCheck);

  // One binding or composite, resolved to controls.
  struct Source {
    bool composite = false;
    std::vector<InputControl*> negative;  // the plain binding's controls live here too
    std::vector<InputControl*> positive;
  };

  void Resolve();
  bool Listens(const InputControl* control) const;
  // Re-reads the bound controls and moves through the phases, raising the handlers.
  void Evaluate(InputControl* trigger);
  void Raise(Event<CallbackContext&>& event, InputActionPhase phase, InputControl* control);
  void DetachSystem();
  void InvalidateResolution() {
    resolvedGeneration_ = 0;
    needsRecheck_ = true;
  }
  void ResetState();

  InputActionMap* map_;
  std::string name_;
  std::string id_;
  InputActionType type_;
  std::string expectedControlType_;
  bool initialStateCheck_;
  std::vector<InputBinding> bindings_;

  InputSystem* system_ = nullptr;
  bool enabled_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  float value_ = 0.0f;
  bool pressed_ = false;
  bool rearm_ = false;  // a released button waits for 0 before it starts again
  bool pendingInitialCheck_ = false;
  bool needsRecheck_ = false;
  std::uint64_t epoch_ = 0;  // bumped by Enable/Disable, so an evaluation notices a handler's change
  std::uint64_t pressedAt_ = 0;
  std::uint64_t releasedAt_ = 0;
  InputControl* activeControl_ = nullptr;
  std::uint64_t resolvedGeneration_ = 0;
  std::vector<Source> sources_;
  std::vector<InputControl*> controls_;
  LifeHandle life_ = std::make_shared<LifeToken>();
};

class InputActionMap {
 public:
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionAsset* asset() const { return asset_; }
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
  // Every binding of the map, in the order the asset lists them.
  std::vector<InputBinding> bindings() const;
  // By name (case-insensitive) or id; null, or InputAssetError when asked to throw.
  InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

  void Enable();
  void Disable();
  // Any of its actions is enabled.
  bool enabled() const;

  const std::optional<InputBinding>& bindingMask() const { return bindingMask_; }
  void SetBindingMask(std::optional<InputBinding> mask);
  const std::optional<std::vector<InputDevice*>>& devices() const { return devices_; }
  void SetDevices(std::optional<std::vector<InputDevice*>> devices);

 private:
  friend class InputActionAsset;
  friend class InputAction;
  InputActionMap(InputActionAsset* asset, std::string name, std::string id)
      : asset_(asset), name_(std::move(name)), id_(std::move(id)) {}
  InputActionAsset* asset_;
  std::string name_;
  std::string id_;
  std::vector<std::unique_ptr<InputAction>> actions_;
  struct BindingRef {
    InputAction* action;
    std::size_t index;  // in the action's bindings
  };
  std::vector<BindingRef> order_;  // the asset's listing order
  std::optional<InputBinding> bindingMask_;
  std::optional<std::vector<InputDevice*>> devices_;
};

class InputActionAsset {
 public:
  // Parses an asset text; InputAssetError names what is wrong. For the built-in assets.
  static std::unique_ptr<InputActionAsset> FromJson(std::string_view text);
  // The same for outside text: null with the reason in `error`, never a throw.
  static std::unique_ptr<InputActionAsset> Parse(std::string_view text, std::string& error);
  ~InputActionAsset();
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
  const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }
  std::vector<InputBinding> bindings() const;
  // Every action of every map, in order.
  std::vector<InputAction*> actions() const;
  bool Contains(const InputAction* action) const;

  InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
  // "Map/Action", an action name (the first map that has it) or an id.
  InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
  // The index in the scheme list, -1 when absent.
  int FindControlSchemeIndex(std::string_view name) const;
  // The index, within its action's bindings, of the first binding that matches the mask, and
  // that action; -1 and null when none does.
  int FindBinding(const InputBinding& mask, InputAction*& action) const;

  void Enable();
  void Disable();
  bool enabled() const;
  // Turns every action off without telling any handler, for disposal.
  void Shutdown();

  const std::optional<InputBinding>& bindingMask() const { return bindingMask_; }
  void SetBindingMask(std::optional<InputBinding> mask);
  const std::optional<std::vector<InputDevice*>>& devices() const { return devices_; }
  void SetDevices(std::optional<std::vector<InputDevice*>> devices);

 private:
  friend class InputAction;
  friend class InputActionMap;
  InputActionAsset() = default;
  void InvalidateResolution();

  std::string name_;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<InputControlScheme> schemes_;
  std::optional<InputBinding> bindingMask_;
  std::optional<std::vector<InputDevice*>> devices_;
};

}  // namespace platform
