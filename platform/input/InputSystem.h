// The input system: the devices, the queue of their changes, and the enabled actions they feed.
// Registered with the engine as a service and as a frame system; its OnInput (the frame's input
// step) applies the queued changes and runs the actions' handlers. Tests may call Update()
// directly, with or without an engine.
//
// Driver commands (InputSystem::RunCommand, checked beforehand by CheckCommand; words as the
// scenario driver splits them; their interpreter is InputCommands.cpp):
//   press   <path> [value]   a control down (value default 1; for axes -1..1)
//   release <path>           the control back to 0
//   set     <path> v [v [v]] a control's value; compound controls take one value per child:
//                            "set <Mouse>/position 10 20", "set <Accelerometer>/acceleration 0 0.3 -1"
//   touch   <id> began|moved|ended|canceled [x y]   one finger, id 0 or more (pixels from the bottom left)
//   tilt    <x> [y [z]]      the accelerometer reading in g (a real reading: emulation stops)
//   connect DualShock|XInput|Other [name]           a new gamepad
//   disconnect <device name or layout>              removes the first matching device
// Paths are binding paths: "<Keyboard>/space", "<Gamepad>/leftStick/x", "<XInputController>/start",
// "*/{Back}". "press <Touchscreen>/press" puts a finger down at the screen centre and
// "release <Touchscreen>/press" lifts every finger. Changes apply at the next input step.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputDevice.h"
#include "platform/input/KeyBindings.h"

namespace platform {

class InputAction;
class InputActionAsset;

class InputSystem : public EngineSystem {
 public:
  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The engine's input service when there is one, else the most recently made live system.
  static InputSystem* Current();
  // Makes a system with the keyboard, mouse, touchscreen, system keys and accelerometer, and
  // registers it with the engine as its input service and frame system.
  static std::shared_ptr<InputSystem> Install(Engine& engine);
  void AddDefaultDevices();

  void OnInput() override { Update(); }
  // Applies every queued change in order and runs the handlers of the actions they move.
  void Update();
  std::uint64_t UpdateCount() const { return updateCount_; }
  // The real time of the engine, for callback contexts.
  double CurrentTime() const;

  // --- devices (hot-plug) ---
  template <class D, class... A>
  D* AddDevice(A&&... args) {
    auto d = std::make_unique<D>(std::forward<A>(args)...);
    D* raw = d.get();
    Add(std::move(d));
    return raw;
  }
  Gamepad* AddGamepad(GamepadType type, std::string name = {}) {
    return AddDevice<Gamepad>(type, std::move(name));
  }
  // Held controls of the device are released at the next update (their actions cancel), then
  // it leaves the list. The object itself lives on until the system goes, so a context or
  // device pointer a script kept never dangles.
  void RemoveDevice(InputDevice* device);
  const std::vector<InputDevice*>& devices() const { return devices_; }
  // The first device of a layout ("Gamepad" matches every gamepad), or null.
  InputDevice* FindDevice(std::string_view layoutOrName) const;
  template <class D>
  D* First() const {
    for (InputDevice* d : devices_) {
      if (auto* t = dynamic_cast<D*>(d)) return t;
    }
    return nullptr;
  }
  // The device the player last used: the last whose key or button went down, whose stick or
  // trigger went past half, or whose screen a finger touched. The mouse counts by its buttons
  // (not its drift), the accelerometer and the system keys not at all. Null before any use and
  // once that device is removed. Texts that name the controls follow it.
  InputDevice* LastUsedDevice() const { return lastUsed_; }

  // Changes since the last device was added or removed; actions re-resolve their bindings.
  std::uint64_t DeviceGeneration() const { return deviceGeneration_; }

  // Every control of the current devices that a binding path selects, in device order.
  std::vector<InputControl*> FindControls(std::string_view path) const;

  // While set, an accelerometer that no sensor feeds reads its x from the arrow and A/D keys and
  // the first gamepad's left stick (full deflection = emulatedTilt g), so tilt control plays on
  // a desktop.
  bool emulateAccelerometer = false;
  float emulatedTilt = 0.5f;

  // --- the player's keys and pad buttons (KeyBindings.h) ---
  // Keeps them in `engine`'s store under the two keys; until this is called the defaults hold.
  void KeepBindings(Engine& engine, std::string keysKey, std::string padKey);
  // The table as stored now: read once, again only after one of its keys was written.
  const Bindings& CurrentBindings();
  // Counts the times the table changed (reading it first): 0 while it never was kept.
  std::uint64_t BindingsChanges() {
    CurrentBindings();
    return kept_ != nullptr ? kept_->Changes() : 0;
  }
  // The store keys it keeps them under (empty before KeepBindings).
  const KeptBindings* Kept() const { return kept_.get(); }

  // --- the scenario driver (see the top of this file; defined in InputCommands.cpp) ---
  // The error text of a command line, empty when it is well formed. Devices are not consulted.
  static std::string CheckCommand(std::string_view verb, const std::vector<std::string>& args);
  // Runs a command; the error text, empty on success.
  std::string RunCommand(std::string_view verb, const std::vector<std::string>& args);
  // The finger of a well-formed `touch` command's words. Without coordinates a new finger
  // lands at the centre of `screenSize` and a known one stays where it is (a non-finite
  // position).
  struct TouchCommand {
    int touchId = 0;
    TouchPhase phase = TouchPhase::None;
    Vec2 position{};
  };
  static TouchCommand ReadTouchCommand(const std::vector<std::string>& args, Vec2 screenSize);

  // --- internals for devices and actions ---
  void QueueValue(InputControl* control, float value);
  void QueueTouch(Touchscreen* screen, int touchId, TouchPhase phase, Vec2 position);
  // True inside Update, while handlers may be running.
  bool IsUpdating() const { return depth_ > 0; }
  // Keeps a shut-down asset alive until the update ends: a handler may dispose of the very
  // asset whose event is being raised.
  void Retire(std::unique_ptr<InputActionAsset> asset);
  void Register(InputAction* action);
  void Unregister(InputAction* action);
  std::size_t EnabledActionCount() const;

 private:
  struct Queued {
    enum class Kind : std::uint8_t { Value, Touch, Remove } kind = Kind::Value;
    InputDevice* device = nullptr;
    InputControl* control = nullptr;
    float value = 0.0f;
    int touchId = 0;
    TouchPhase phase = TouchPhase::None;
    Vec2 position{};
  };

  void Add(std::unique_ptr<InputDevice> device);
  void ApplyRemoval(InputDevice* device);
  void Notify(std::span<InputControl* const> changed);
  void EmulateAccelerometer();
  void RefreshActions();
  void Compact();

  Engine* bindingsEngine_ = nullptr;
  std::unique_ptr<KeptBindings> kept_;
  std::vector<std::unique_ptr<InputDevice>> owned_;
  std::vector<InputDevice*> devices_;
  std::vector<Queued> queue_;
  std::vector<Queued> processing_;
  std::vector<InputControl*> changed_;
  std::vector<std::unique_ptr<InputActionAsset>> retired_;
  std::vector<InputAction*> actions_;  // enabled; null while a removal waits for compaction
  void NoteUse(InputDevice* device, const InputControl* control, float value);

  InputDevice* lastUsed_ = nullptr;
  std::uint64_t updateCount_ = 0;
  std::uint64_t deviceGeneration_ = 1;
  int nextDeviceId_ = 1;
  int depth_ = 0;
  bool actionsDirty_ = false;
};

}  // namespace platform
