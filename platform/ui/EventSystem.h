// The UI event system: pointer presses, drags and releases on the topmost raycast target,
// and keyboard/gamepad navigation between selectables, so every menu works without a mouse.
// Devices (or tests) queue events here; they are handled in the input phase of the frame,
// where click actions run. Positions are screen pixels, origin bottom left.
//
// Hit order: canvases by sorting order (then creation order), and inside a canvas later
// siblings and children over earlier ones. A press goes to the nearest object, from the hit
// graphic upwards, that takes pointer input; a click is a press and a release on the same one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Canvas;
class Dropdown;
class InputField;

// The mouse's pointer id. The mouse keeps its hover after a release; fingers (any other id)
// leave when lifted.
inline constexpr int kMousePointerId = -1;

class EventSystem : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  // Makes an event system the engine's service and one of its frame systems.
  static EventSystem* Install(Engine& engine);

  // Selected when navigation starts with nothing selected; else the first selectable of the
  // topmost canvas.
  Ref<Selectable> firstSelected;
  // Colour of the focus the renderer draws around the selection.
  Color highlightColor{1.0f, 0.8f, 0.2f, 1.0f};
  // Raised by Cancel when no open list or text edit took it.
  Event<> onCancel;

  // --- injection (queued until the next input phase, or ProcessQueued) ---
  // A non-finite position on a move or a release keeps the pointer where it was.
  void PointerDown(Vec2 screen, int pointerId = kMousePointerId);
  void PointerMove(Vec2 screen, int pointerId = kMousePointerId);
  void PointerUp(Vec2 screen, int pointerId = kMousePointerId);
  // The system took the pointer away (a finger that became a gesture, a call coming in): what
  // it held is let go where the pointer last was, without a click.
  void PointerCancel(int pointerId);
  void Navigate(NavDirection direction);
  void Submit();
  void Cancel();
  void TypeText(std::string_view utf8);
  void Backspace();

  // Handles everything queued so far; events queued by the handlers wait for the next call.
  void ProcessQueued();
  void OnInput() override { ProcessQueued(); }

  // --- state ---
  // The selected control while it is active, else null.
  Selectable* Selected() const;
  void SetSelected(Selectable* selectable);
  // True after navigation, until the pointer is used again: the focus is drawn only then.
  bool SelectionVisible() const { return navigating_ && Selected() != nullptr; }
  // A focused text field wants a keyboard (on-screen on a phone).
  bool WantsTextInput() const;
  Dropdown* ExpandedDropdown() const { return expanded_.Get(); }
  // The topmost raycast target under a screen point, and the object that would handle it.
  GameObject* Raycast(Vec2 screen) const;
  GameObject* HandlerAt(Vec2 screen) const;
  // The object a pointer is holding down, if any.
  GameObject* PressedObject(int pointerId) const;
  // The selectable that navigation from `from` would reach in a direction, or null.
  Selectable* FindSelectable(const Selectable* from, NavDirection direction) const;

  // Active root canvases, lowest sorting order first; the draw list walks them in this order.
  void CollectCanvases(std::vector<Canvas*>& out) const;

  // Called by Dropdown: only one list is open at a time.
  void DropdownShown(Dropdown* dropdown);
  void DropdownHidden(Dropdown* dropdown);

 private:
  enum class Kind {
    PointerDown,
    PointerMove,
    PointerUp,
    PointerCancel,
    Navigate,
    Submit,
    Cancel,
    Text,
    Backspace
  };
  struct Queued {
    Kind kind;
    Vec2 position;
    int pointerId = 0;
    NavDirection direction = NavDirection::Up;
    std::string text;
  };
  struct Pointer {
    int id = 0;
    bool down = false;
    Vec2 position;
    Vec2 pressPosition;
    Ref<GameObject> pressed;
    Ref<GameObject> hovered;
    int pressedOption = -1;  // a row of the open drop-down list
  };

  void Handle(const Queued& q);
  void HandlePointerDown(Vec2 pos, int id);
  void HandlePointerMove(Vec2 pos, int id);
  void HandlePointerUp(Vec2 pos, int id, bool canceled = false);
  void HandleNavigate(NavDirection d);
  void HandleSubmit();
  void HandleCancel();
  InputField* FocusedField() const;
  Selectable* FirstSelectable() const;
  void UpdateHover(Pointer& p, GameObject* handler, const PointerEvent& e);
  Pointer* FindPointer(int id);
  Pointer& PointerFor(int id);
  void ForgetPointer(int id);
  void CollectSelectables(std::vector<Selectable*>& out) const;

  Engine& engine_;
  std::vector<Queued> queue_;
  std::vector<Queued> processing_;
  std::vector<Pointer> pointers_;
  Ref<Selectable> selected_;
  Ref<Dropdown> expanded_;
  bool navigating_ = false;
  mutable std::vector<Canvas*> canvasScratch_;
  mutable std::vector<Selectable*> selectableScratch_;
};

}  // namespace platform
