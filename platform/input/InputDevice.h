// Input devices and their controls: the keyboard, mouse, touchscreen, gamepads (typed DualShock,
// XInput or other), the accelerometer and the system keys (the phone's Back key).
//
// Every control holds a float: buttons and keys 0 or 1 (triggers anywhere in [0, 1]), axes in
// [-1, 1], positions in pixels. Sticks, positions and the acceleration are compound controls
// whose value is read from their x / y (/ z) children.
//
// Changes are queued and applied by InputSystem::Update (the engine's input step), so action
// handlers always run in the input step, in the order the changes were made. A device that is
// not (or no longer) in a system applies changes at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace platform {

class InputSystem;
class InputDevice;

enum class ControlType { Button, Axis, Vector2, Vector3, Touch };

class InputControl {
 public:
  const std::string& name() const { return name_; }
  const std::vector<std::string>& aliases() const { return aliases_; }
  const std::vector<std::string>& usages() const { return usages_; }
  ControlType type() const { return type_; }
  InputDevice* device() const { return device_; }
  InputControl* parent() const { return parent_; }
  const std::vector<InputControl*>& children() const { return children_; }
  bool IsLeaf() const { return children_.empty(); }

  // A leaf reads its value; a compound control reads the length of its children's values.
  float ReadValue() const;
  // How far the control is actuated, regardless of direction.
  float Magnitude() const;
  bool IsPressed(float pressPoint = 0.5f) const { return Magnitude() >= pressPoint; }
  bool HasUsage(std::string_view usage) const;
  // Name or alias, case-insensitive.
  bool Matches(std::string_view nameOrAlias) const;
  // "leftStick/x", relative to the device.
  std::string Path() const;
  float minValue() const { return min_; }
  float maxValue() const { return max_; }

 private:
  friend class InputDevice;
  InputControl() = default;
  std::string name_;
  std::vector<std::string> aliases_;
  std::vector<std::string> usages_;
  ControlType type_ = ControlType::Button;
  InputDevice* device_ = nullptr;
  InputControl* parent_ = nullptr;
  std::vector<InputControl*> children_;
  float value_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  // The most specific layout ("DualShockGamepad"), then the more general ones ("Gamepad").
  const std::vector<std::string>& layouts() const { return layouts_; }
  const std::string& layout() const { return layouts_.front(); }
  // Whether a path's "<Layout>" selects this device (case-insensitive).
  bool IsLayout(std::string_view layout) const;
  const std::string& name() const { return name_; }
  int id() const { return id_; }
  // In a system and not removed.
  bool added() const { return system_ != nullptr; }

  const std::vector<InputControl*>& controls() const { return topLevel_; }
  const std::vector<std::unique_ptr<InputControl>>& allControls() const { return all_; }
  // A control by its path inside the device, names or aliases: "leftStick/x", "space".
  InputControl* FindControl(std::string_view relativePath) const;

  // Queues a new value for one of this device's controls, clamped to its range; a compound
  // control takes its children's values in order. Non-finite values are refused.
  bool QueueValue(InputControl* control, float value);
  bool QueueValue(InputControl* control, Vec2 value);
  bool QueueValue(InputControl* control, Vec3 value);
  // The same by path; false (and nothing queued) when the device has no such control.
  bool Set(std::string_view controlPath, float value);
  bool Press(std::string_view controlPath) { return Set(controlPath, 1.0f); }
  bool Release(std::string_view controlPath) { return Set(controlPath, 0.0f); }

 protected:
  InputDevice(std::vector<std::string> layouts, std::string name);
  InputControl* AddControl(std::string name, ControlType type, InputControl* parent = nullptr,
                           std::vector<std::string> aliases = {}, std::vector<std::string> usages = {});
  // An x/y (/z) compound control with axis children.
  InputControl* AddVector(std::string name, ControlType type, float min, float max,
                          InputControl* parent = nullptr);
  void SetRange(InputControl* control, float min, float max);
  // Lets a device shape a raw value before it is stored (a stick's dead zone).
  virtual float ShapeValue(const InputControl* /*leaf*/, float value) const { return value; }

 private:
  friend class InputSystem;
  friend class Touchscreen;
  // Sets the value now and appends every control whose reading changed (the leaf and its
  // ancestors) to `changed`.
  void Apply(InputControl* control, float value, std::vector<InputControl*>* changed);

  std::vector<std::string> layouts_;
  std::string name_;
  int id_ = 0;
  InputSystem* system_ = nullptr;
  std::vector<std::unique_ptr<InputControl>> all_;
  std::vector<InputControl*> topLevel_;
};

class Keyboard : public InputDevice {
 public:
  Keyboard();
  // A key by name ("space", "a", "leftShift", "f11", "digit1" or "1", "upArrow" or "up"), or null.
  InputControl* key(std::string_view name) const { return FindControl(name); }
  bool IsKeyDown(std::string_view name) const;
  static Keyboard* Current();
};

class Mouse : public InputDevice {
 public:
  Mouse();
  InputControl* position() const { return position_; }
  InputControl* leftButton() const { return left_; }
  void MoveTo(Vec2 pixels) { QueueValue(position_, pixels); }
  Vec2 ReadPosition() const;
  static Mouse* Current();

 private:
  InputControl* position_;
  InputControl* left_;
};

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };

struct TouchState {
  int touchId = 0;
  Vec2 position{};
  Vec2 startPosition{};
  TouchPhase phase = TouchPhase::None;
};

// Up to ten fingers. "press" is down while any finger is; "position" follows the first finger.
class Touchscreen : public InputDevice {
 public:
  static constexpr int kMaxTouches = 10;
  Touchscreen();
  // Touch ids are chosen by the caller; a Began for an id already down moves it, a Moved or
  // Ended for an unknown id is ignored, a finger beyond the tenth is dropped. A non-finite
  // position on a move or end keeps the finger where it is.
  void BeginTouch(int touchId, Vec2 position) { QueueTouch(touchId, TouchPhase::Began, position); }
  void MoveTouch(int touchId, Vec2 position) { QueueTouch(touchId, TouchPhase::Moved, position); }
  void EndTouch(int touchId, Vec2 position) { QueueTouch(touchId, TouchPhase::Ended, position); }
  void EndTouch(int touchId);
  void CancelTouch(int touchId) { QueueTouch(touchId, TouchPhase::Canceled, {}); }
  // Lifts every finger down when the change is applied, including those queued before it.
  void EndAllTouches() { QueueTouch(kAllTouches, TouchPhase::Ended, {}); }
  static constexpr int kAllTouches = -2147483647 - 1;
  void QueueTouch(int touchId, TouchPhase phase, Vec2 position);

  InputControl* press() const { return press_; }
  // Fingers down after the last update (a finger that ended in it is reported once, Ended).
  std::vector<TouchState> Touches() const;
  bool AnyTouchDown() const { return press_->ReadValue() > 0.5f; }
  // The screen size in pixels, used to place a touch "anywhere" (the centre) for the driver.
  Vec2 screenSize{1080.0f, 1920.0f};
  static Touchscreen* Current();

 private:
  friend class InputSystem;
  // Applies one touch change now.
  void ApplyTouch(int touchId, TouchPhase phase, Vec2 position, std::vector<InputControl*>* changed);
  // Fingers that ended in the previous update leave their slots at the start of the next.
  void ClearEnded();
  struct Slot {
    bool used = false;
    TouchState state;
    InputControl* control = nullptr;
    InputControl* press = nullptr;
    InputControl* position = nullptr;
  };
  std::array<Slot, kMaxTouches> slots_{};
  InputControl* press_;
  InputControl* position_;
};

enum class GamepadType { DualShock, XInput, Other };

class Gamepad : public InputDevice {
 public:
  explicit Gamepad(GamepadType type, std::string name = {});
  GamepadType type() const { return type_; }
  InputControl* buttonSouth() const { return FindControl("buttonSouth"); }
  InputControl* leftStick() const { return leftStick_; }
  InputControl* rightStick() const { return rightStick_; }
  void SetStick(InputControl* stick, Vec2 value) { QueueValue(stick, value); }
  Vec2 ReadLeftStick() const;
  // Raw stick readings inside this radius read 0, and the rest is rescaled to reach 1, so a
  // worn stick at rest does not move the robot. The shell sets it for real controllers; the
  // driver's exact values pass through the default of 0.
  float stickDeadzone = 0.0f;
  static Gamepad* Current();
  static const char* LayoutName(GamepadType type);

 protected:
  float ShapeValue(const InputControl* leaf, float value) const override;

 private:
  GamepadType type_;
  InputControl* leftStick_;
  InputControl* rightStick_;
};

class Accelerometer : public InputDevice {
 public:
  Accelerometer();
  InputControl* accelerationControl() const { return acceleration_; }
  // In units of g; a phone lying flat reads (0, 0, -1).
  Vec3 acceleration() const;
  void SetAcceleration(Vec3 value) { QueueValue(acceleration_, value); }
  // Set while no real sensor feeds the device, so the system may emulate tilt from the keys.
  bool emulated = true;
  static Accelerometer* Current();

 private:
  InputControl* acceleration_;
};

// Keys of the system rather than of a keyboard: "back" carries the Back usage, so "*/{Back}"
// finds it (the phone's Back key; the desktop shell maps a key of its choice to it).
class SystemKeys : public InputDevice {
 public:
  SystemKeys();
  InputControl* back() const { return back_; }

 private:
  InputControl* back_;
};

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
