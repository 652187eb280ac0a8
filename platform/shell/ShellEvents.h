// SDL's events, as the game takes them: keys, the mouse, fingers, controllers and motion sensors
// become input-device changes, the interface's pointer, navigation and typed text, and the
// touch stand-ins' presses. What belongs to the window (quitting, its size, being minimised) and
// the shell's own keys are handed to the shell through `hooks`. The same for every SDL shell: a
// desktop window pumps from its loop, a browser page from its frame callback.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/core/Engine.h"
#include "platform/input/KeyBindings.h"
#include "platform/shell/View.h"
#include "platform/ui/TouchStandIn.h"

namespace platform {

class EventSystem;
class Gamepad;
class InputSystem;

struct ShellEventHooks {
  std::function<void()> quit;                          // the window system asks the game to end
  std::function<void(const SDL_WindowEvent&)> window;  // resized, minimised, shown, closed...
  // A key going down (not a repeat), before the game sees it: the shell's own keys (full screen,
  // screenshots, the frame times) are looked for here.
  std::function<void(const SDL_KeyboardEvent&)> keyDown;
};

class ShellEvents {
 public:
  explicit ShellEvents(Engine& engine) : engine_(engine) {}
  ~ShellEvents();  // closes the controllers and the sensor it opened
  ShellEvents(const ShellEvents&) = delete;
  ShellEvents& operator=(const ShellEvents&) = delete;

  ShellEventHooks hooks;

  // Where the game is in the window; pointer and finger places are mapped through it, and the
  // touchscreen device takes the viewport's size.
  void SetView(const WindowView& view);
  const WindowView& View() const { return view_; }

  // Starts the controllers and sensors, reads the controller mappings in `mappingFile` when it
  // exists, opens an accelerometer (the keys stop standing in for it) and every controller
  // already plugged in. Looking for them is a good part of a start: a shell calls this once the
  // first frame is shown.
  void OpenDevices(const std::filesystem::path& mappingFile);
  // Closes them again (before the video system goes); the destructor does it too.
  void CloseDevices();

  // Handles every waiting event, then starts or stops SDL's text input as the interface wants.
  void Pump();
  // One event.
  void Handle(const SDL_Event& e);

 private:
  // One small function per kind of event; Handle finds it in a table by SDL's event type.
  void OnQuit(const SDL_Event& e);
  void OnWindow(const SDL_Event& e);
  void OnKey(const SDL_Event& e);
  void OnText(const SDL_Event& e);
  void OnMouseMotion(const SDL_Event& e);
  void OnMouseButton(const SDL_Event& e);
  void OnFinger(const SDL_Event& e);
  void OnPadAdded(const SDL_Event& e);
  void OnPadRemoved(const SDL_Event& e);
  void OnPadButton(const SDL_Event& e);
  void OnPadAxis(const SDL_Event& e);
  void OnPadSensor(const SDL_Event& e);
  void OnSensor(const SDL_Event& e);

  // A key's part for the interface (focus moves, submit, the jump stand-in) and for the devices.
  void KeyToInterface(const SDL_KeyboardEvent& e, EventSystem& ui);
  void KeyToDevices(const SDL_KeyboardEvent& e, bool down);
  void PadButtonToInterface(Uint8 button, EventSystem& ui);
  // Whether `control` (a key's or a pad button's device name, or null) is the bound jump.
  bool IsJumpControl(BindingDevice device, const char* control) const;
  void AddController(int deviceIndex);
  void FollowTextInput();

  InputSystem* Input() const;
  EventSystem* Ui() const;

  Engine& engine_;
  WindowView view_;
  // The keys that touch on-screen controls (the bound jump key and pad button: the jump button),
  // and which of them holds it now.
  TouchStandIns standIns_;
  SDL_Scancode jumpKeyHeld_ = SDL_SCANCODE_UNKNOWN;
  SDL_GameControllerButton jumpButtonHeld_ = SDL_CONTROLLER_BUTTON_INVALID;
  struct Pad {
    SDL_GameController* controller = nullptr;
    Gamepad* device = nullptr;
  };
  std::map<SDL_JoystickID, Pad> pads_;
  SDL_Sensor* accel_ = nullptr;
  bool textInput_ = false;
};

}  // namespace platform
