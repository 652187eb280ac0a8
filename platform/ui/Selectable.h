// Controls the player can press or reach with keyboard and gamepad navigation: the shared
// base (accepting input or not, colour tint per state, navigation), buttons with their
// run-time click list, toggles, and PointerEvents for press/release actions (d-pad buttons).
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace platform {

class EventSystem;
class Graphic;

// One pointer (the mouse, or one finger) as a handler sees it, in screen pixels.
struct PointerEvent {
  int pointerId = 0;
  Vec2 position;
  Vec2 pressPosition;
  Vec2 delta;  // since the previous event of this pointer
};

// Implemented by components that take pointer input. The event system sends an event to the
// nearest object, from the hit graphic upwards, that has an enabled PointerTarget.
class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  virtual void OnPointerDown(const PointerEvent& /*e*/) {}
  virtual void OnPointerUp(const PointerEvent& /*e*/) {}
  // Press and release on the same object.
  virtual void OnPointerClick(const PointerEvent& /*e*/) {}
  // Every move of a pressed pointer, wherever it is, goes to the object it pressed.
  virtual void OnDrag(const PointerEvent& /*e*/) {}
  virtual void OnPointerEnter(const PointerEvent& /*e*/) {}
  virtual void OnPointerExit(const PointerEvent& /*e*/) {}
};

enum class NavDirection { Up, Down, Left, Right };
enum class NavigationMode { None, Automatic };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
};

class Selectable : public Component, public PointerTarget {
 public:
  // Whether the control accepts input; a control that does not is drawn in its disabled tint.
  bool interactable = true;
  ColorBlock colors;
  NavigationMode navigation = NavigationMode::Automatic;

  // Accepts input now: interactable, active and enabled, and no canvas group locks it.
  bool IsInteractable() const;
  SelectionState State() const;
  // The tint multiplied into the target graphic's colour for the current state.
  Color TintColor() const;

  // The graphic tinted by the state: the one set here, else the first graphic on this object.
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* graphic);

  bool IsSelected() const { return selected_; }
  bool IsPointerInside() const { return pointerInside_ > 0; }
  bool IsPointerDown() const { return pointerDown_ > 0; }

  // Navigation and keyboard hooks, sent by the event system to the selected control.
  virtual void OnSubmit() {}
  // True when the control used the move itself (a slider stepping) instead of navigating.
  virtual bool OnMove(NavDirection /*direction*/) { return false; }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  void OnDeactivated() override;

  const char* TypeName() const override { return "Selectable"; }
  void Describe(nlohmann::json& out) const override;

 private:
  friend class EventSystem;
  Ref<Graphic> targetGraphic_;
  bool selected_ = false;
  int pointerInside_ = 0;  // pointers hovering; touch and mouse may overlap
  int pointerDown_ = 0;
};

// The selectable whose tint applies to a graphic, or null.
Selectable* TintSourceOf(const Graphic* graphic);

class Button : public Selectable {
 public:
  // The click actions. The same action may be added twice (it then runs twice); removing it
  // removes one occurrence.
  Event<> onClick;

  // Runs the click list when the button accepts input; false (and nothing runs) otherwise.
  bool Click();

  void OnPointerClick(const PointerEvent& e) override;
  void OnSubmit() override { Click(); }

  const char* TypeName() const override { return "Button"; }
  void Describe(nlohmann::json& out) const override;
};

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  // Shown while on (a checkmark).
  Ref<Graphic> graphic;

  bool IsOn() const { return isOn_; }
  // Notifies when the state changes, as a press would.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEvent& e) override;
  void OnSubmit() override;
  void OnActivated() override;

  const char* TypeName() const override { return "Toggle"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void UpdateGraphic();
  bool isOn_ = false;
};

// Press and release actions of an object, for controls that act while held (the d-pad).
// Releases are sent also when the pointer has slid off, and once more when the object is
// hidden while held, so a held state never outlives the control.
class PointerEvents : public Component, public PointerTarget {
 public:
  Event<> onPointerDown;
  Event<> onPointerUp;
  Event<> onPointerClick;

  bool IsHeld() const { return held_ > 0; }

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDeactivated() override;

  const char* TypeName() const override { return "PointerEvents"; }
  void Describe(nlohmann::json& out) const override;

 private:
  int held_ = 0;
};

const char* ToString(SelectionState state);

}  // namespace platform
