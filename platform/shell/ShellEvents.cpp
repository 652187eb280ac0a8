/*
 * Drains SDL's event queue once a frame and passes each event on to the shell's hooks, the
 * interface and the input devices. Pump hands events to Handle, which finds the handler in a
 * table; key and pad handlers feed both the named device controls and the menu focus, and a jump
 * control also presses the on-screen jump button through standIns_. OpenDevices and the plug
 * events fill pads_, which later pad events are matched against. The input system and interface
 * are looked up anew for each use, and either may be absent.
 */
#include "platform/shell/ShellEvents.h"

#include <algorithm>
#include <string>

#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/shell/KeyNames.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fingers.h"

namespace platform {

ShellEvents::~ShellEvents() {
  CloseDevices();
}

// Handles are forgotten as they are closed, so a second call, such as the destructor's after an
// explicit one, finds nothing left to close.
void ShellEvents::CloseDevices() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (accel_ != nullptr) SDL_SensorClose(accel_);
  accel_ = nullptr;
}

// Mouse and finger positions are converted with this view, so it must be set again whenever the
// window's layout changes, or touches land in the wrong place.
void ShellEvents::SetView(const WindowView& view) {
  view_ = view;
  if (InputSystem* input = Input()) {
    if (auto* touch = input->First<Touchscreen>())
      touch->screenSize = {view.viewport.width, view.viewport.height};
  }
}

InputSystem* ShellEvents::Input() const {
  return engine_.Service<InputSystem>();
}
EventSystem* ShellEvents::Ui() const {
  return engine_.Service<EventSystem>();
}

void ShellEvents::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(e);
  // Done after the queue is empty, so it sees where this batch left the focus: a field left and
  // another entered in the same frame causes no stop and start.
  FollowTextInput();
}

void ShellEvents::Handle(const SDL_Event& e) {
  using Handler = void (ShellEvents::*)(const SDL_Event&);
  struct Route {
    Uint32 type;
    Handler handle;
  };
  // Handling a new kind of event takes a handler and a row here. Types without a row are dropped.
  static constexpr Route kRoutes[] = {
      {SDL_QUIT, &ShellEvents::OnQuit},
      {SDL_WINDOWEVENT, &ShellEvents::OnWindow},
      {SDL_KEYDOWN, &ShellEvents::OnKey},
      {SDL_KEYUP, &ShellEvents::OnKey},
      {SDL_TEXTINPUT, &ShellEvents::OnText},
      {SDL_MOUSEMOTION, &ShellEvents::OnMouseMotion},
      {SDL_MOUSEBUTTONDOWN, &ShellEvents::OnMouseButton},
      {SDL_MOUSEBUTTONUP, &ShellEvents::OnMouseButton},
      {SDL_FINGERDOWN, &ShellEvents::OnFinger},
      {SDL_FINGERMOTION, &ShellEvents::OnFinger},
      {SDL_FINGERUP, &ShellEvents::OnFinger},
      {SDL_CONTROLLERDEVICEADDED, &ShellEvents::OnPadAdded},
      {SDL_CONTROLLERDEVICEREMOVED, &ShellEvents::OnPadRemoved},
      {SDL_CONTROLLERBUTTONDOWN, &ShellEvents::OnPadButton},
      {SDL_CONTROLLERBUTTONUP, &ShellEvents::OnPadButton},
      {SDL_CONTROLLERAXISMOTION, &ShellEvents::OnPadAxis},
      {SDL_CONTROLLERSENSORUPDATE, &ShellEvents::OnPadSensor},
      {SDL_SENSORUPDATE, &ShellEvents::OnSensor},
  };
  for (const Route& r : kRoutes) {
    if (r.type == e.type) {
      (this->*r.handle)(e);
      return;
    }
  }
}

void ShellEvents::OnQuit(const SDL_Event&) {
  if (hooks.quit) hooks.quit();
}

void ShellEvents::OnWindow(const SDL_Event& e) {
  if (hooks.window) hooks.window(e.window);
}

void ShellEvents::OnText(const SDL_Event& e) {
  if (EventSystem* ui = Ui()) ui->TypeText(e.text.text);
}

// --- keys ---

void ShellEvents::OnKey(const SDL_Event& event) {
  const SDL_KeyboardEvent& e = event.key;
  const bool down = e.type == SDL_KEYDOWN;
  // Auto-repeat is filtered differently for each receiver. The hook and the devices get the first
  // press alone, while KeyToInterface also gets the repeats, so a held arrow keeps moving the
  // focus and a held Backspace keeps deleting.
  if (down && e.repeat == 0 && hooks.keyDown) hooks.keyDown(e);
  if (down) {
    if (EventSystem* ui = Ui()) KeyToInterface(e, *ui);
  }
  // The jump key lets go of the jump button it touched, even after the binding changed.
  if (!down && e.keysym.scancode == jumpKeyHeld_) {
    jumpKeyHeld_ = SDL_SCANCODE_UNKNOWN;
    if (EventSystem* ui = Ui()) standIns_.Release(*ui, "jump");
  }
  if (e.repeat == 0) KeyToDevices(e, down);
}

void ShellEvents::KeyToInterface(const SDL_KeyboardEvent& e, EventSystem& ui) {
  // The arrows move the menu focus only while a page has given the focus to one of its
  // controls; in a run they tilt the robot and must not light up its buttons. Tab always
  // enters the interface.
  const bool menuFocus = ui.Selected() != nullptr;
  // menuFocus was read before this switch and is used again by the jump test after it. If Enter is
  // the jump key and its Submit closes the page, the same press therefore does not jump as well.
  switch (e.keysym.scancode) {
    case SDL_SCANCODE_UP:
      if (menuFocus) ui.Navigate(NavDirection::Up);
      break;
    case SDL_SCANCODE_DOWN:
      if (menuFocus) ui.Navigate(NavDirection::Down);
      break;
    case SDL_SCANCODE_LEFT:
      if (menuFocus) ui.Navigate(NavDirection::Left);
      break;
    case SDL_SCANCODE_RIGHT:
      if (menuFocus) ui.Navigate(NavDirection::Right);
      break;
    case SDL_SCANCODE_TAB:
      ui.Navigate((e.keysym.mod & KMOD_SHIFT) != 0 ? NavDirection::Up : NavDirection::Down);
      break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // Alt+Enter does not submit; the shell's keyDown hook has already been given it.
      if ((e.keysym.mod & KMOD_ALT) == 0) ui.Submit();
      break;
    case SDL_SCANCODE_BACKSPACE:
      // SDL reports Backspace as a key and not as typed text, so OnText never sees it.
      if (ui.WantsTextInput()) ui.Backspace();
      break;
    default:
      break;
  }
  // The jump key (Space unless the player chose another) touches the run's jump button, as a
  // finger would.
  if (!menuFocus && e.repeat == 0 && IsJumpControl(BindingDevice::Keys, KeyName(e.keysym.scancode))) {
    // The key itself is remembered, so its release in OnKey finds the press even if a page has
    // taken the focus meanwhile.
    jumpKeyHeld_ = e.keysym.scancode;
    standIns_.Press(engine_, ui, "jump");
  }
}

bool ShellEvents::IsJumpControl(BindingDevice device, const char* control) const {
  // Keys and buttons without a name arrive here as null and match no binding. When there is no
  // input system the default bindings decide.
  if (control == nullptr) return false;
  InputSystem* input = Input();
  const Bindings& b = input != nullptr ? input->CurrentBindings() : Bindings::Defaults();
  return b.Of(device, GameAction::Jump) == control;
}

void ShellEvents::KeyToDevices(const SDL_KeyboardEvent& e, bool down) {
  InputSystem* input = Input();
  if (input == nullptr) return;
  // The Back key belongs to the SystemKeys device and has no entry in KeyName's table, so it must
  // be caught before the lookup below.
  if (e.keysym.scancode == SDL_SCANCODE_AC_BACK) {
    if (auto* sys = input->First<SystemKeys>()) sys->Set("back", down ? 1.0f : 0.0f);
    return;
  }
  if (const char* name = KeyName(e.keysym.scancode)) {
    if (auto* kb = input->First<Keyboard>()) kb->Set(name, down ? 1.0f : 0.0f);
  }
}

void ShellEvents::FollowTextInput() {
  EventSystem* ui = Ui();
  if (ui == nullptr) return;
  const bool want = ui->WantsTextInput();
  // SDL is told about changes only, because starting text input can bring up an on-screen keyboard
  // on some platforms.
  if (want == textInput_) return;
  textInput_ = want;
  if (want) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

// --- the mouse and fingers ---

void ShellEvents::OnMouseMotion(const SDL_Event& e) {
  const Vec2 p = view_.ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
  if (InputSystem* input = Input()) {
    if (auto* m = input->First<Mouse>()) m->MoveTo(p);
  }
  // The mouse is pointer -1 here and in OnMouseButton; the two must agree for a press, drag and
  // release to be one gesture.
  if (EventSystem* ui = Ui()) ui->PointerMove(p, -1);
}

void ShellEvents::OnMouseButton(const SDL_Event& e) {
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  const Vec2 p = view_.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
  if (InputSystem* input = Input()) {
    if (auto* m = input->First<Mouse>()) {
      // The position is set before the button, so a click that had no motion event before it still
      // lands where it happened.
      m->MoveTo(p);
      const char* b = e.button.button == SDL_BUTTON_LEFT    ? "leftButton"
                      : e.button.button == SDL_BUTTON_RIGHT ? "rightButton"
                                                            : "middleButton";
      m->Set(b, down ? 1.0f : 0.0f);
    }
    // The mouse's back button stands in for a phone's Back key.
    if (e.button.button == SDL_BUTTON_X1) {
      if (auto* sys = input->First<SystemKeys>()) sys->Set("back", down ? 1.0f : 0.0f);
    }
  }
  // Only the left button acts as a pointer in the interface; the others stop at the devices.
  if (e.button.button != SDL_BUTTON_LEFT) return;
  if (EventSystem* ui = Ui()) {
    if (down) {
      ui->PointerDown(p, -1);
    } else {
      ui->PointerUp(p, -1);
    }
  }
}

void ShellEvents::OnFinger(const SDL_Event& e) {
  // SDL gives finger positions as fractions of the window from 0 to 1, not in its coordinates as
  // for the mouse, hence the separate conversion.
  const Vec2 p = view_.FingerToGame(e.tfinger.x, e.tfinger.y);
  // SDL's finger ids are 64-bit; the remainder fits an int and stays the same from touch to lift.
  // For example, 5000000007 becomes 7.
  const int id = static_cast<int>(e.tfinger.fingerId % 1000000);
  const TouchPhase phase = e.type == SDL_FINGERDOWN     ? TouchPhase::Began
                           : e.type == SDL_FINGERMOTION ? TouchPhase::Moved
                                                        : TouchPhase::Ended;
  DeliverFinger(engine_, id, phase, p);
}

// --- controllers and sensors ---

void ShellEvents::OpenDevices(const std::filesystem::path& mappingFile) {
  // A failure is logged and the game goes on without controllers and sensors.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    engine_.log.Write(std::string("controllers and sensors are not available: ") + SDL_GetError());
    return;
  }
  // Mappings must be added before the controllers are opened, since SDL_IsGameController accepts
  // only joysticks that have one.
  if (!mappingFile.empty() && std::filesystem::exists(mappingFile))
    SDL_GameControllerAddMappingsFromFile(mappingFile.string().c_str());
  InputSystem* input = Input();
  if (input == nullptr) return;
  for (int s = 0; s < SDL_NumSensors(); ++s) {
    if (SDL_SensorGetDeviceType(s) == SDL_SENSOR_ACCEL) {
      // The search ends at the first accelerometer, even if it fails to open; accel_ is then null
      // and the emulation stays as it was.
      accel_ = SDL_SensorOpen(s);
      break;
    }
  }
  if (accel_ != nullptr) {
    // A real accelerometer after all: the keys stop standing in for it.
    input->emulateAccelerometer = false;
    if (auto* a = input->First<Accelerometer>()) a->emulated = false;
  }
  // Picks up controllers already plugged in. SDL may announce the same ones as added too, and
  // AddController drops those repeats.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) AddController(i);
}

void ShellEvents::AddController(int index) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(index);
  if (c == nullptr) return;
  // index is only a place in SDL's current device list. The instance id stays with the controller
  // while it is connected, and button, axis and removal events carry it, so pads_ is keyed by it.
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  InputSystem* input = Input();
  if (pads_.count(id) != 0 || input == nullptr) {
    // SDL counts the opens of a controller, so closing here undoes just this one and leaves a pad
    // already in pads_ working.
    SDL_GameControllerClose(c);
    return;
  }
  const char* name = SDL_GameControllerName(c);
  Gamepad* pad =
      input->AddGamepad(PadTypeOf(SDL_GameControllerGetType(c)), name != nullptr ? name : "Gamepad");
  pad->stickDeadzone = 0.15f;
  // SDL leaves controller sensors off until asked; without this OnPadSensor would get no readings.
  if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
    SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
  pads_[id] = {c, pad};
  engine_.log.Write(std::string("controller connected: ") + (name != nullptr ? name : "unnamed"));
}

void ShellEvents::OnPadAdded(const SDL_Event& e) {
  // In an added event, which is the device index; in a removed event it is the instance id, so
  // OnPadRemoved can search pads_ with it.
  AddController(e.cdevice.which);
}

void ShellEvents::OnPadRemoved(const SDL_Event& e) {
  auto it = pads_.find(e.cdevice.which);
  if (it == pads_.end()) return;
  // The input system lets go of the device first, while the entry still holds its pointer.
  if (InputSystem* input = Input()) input->RemoveDevice(it->second.device);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  engine_.log.Write("controller disconnected");
}

void ShellEvents::OnPadButton(const SDL_Event& e) {
  auto it = pads_.find(e.cbutton.which);
  if (it == pads_.end()) return;
  const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
  // The device gets the button even when there is no interface to tell.
  if (const char* name = PadButtonName(e.cbutton.button)) it->second.device->Set(name, down ? 1.0f : 0.0f);
  EventSystem* ui = Ui();
  if (ui == nullptr) return;
  if (!down && e.cbutton.button == jumpButtonHeld_) {
    jumpButtonHeld_ = SDL_CONTROLLER_BUTTON_INVALID;
    standIns_.Release(*ui, "jump");
  }
  if (down) PadButtonToInterface(e.cbutton.button, *ui);
}

void ShellEvents::PadButtonToInterface(Uint8 button, EventSystem& ui) {
  // As with the arrow keys: the d-pad moves a focus a page has given, and A presses the focused
  // control only (in a run A is not a menu key).
  const bool menuFocus = ui.Selected() != nullptr;
  // As in KeyToInterface, the focus is read once. A is both Submit and the default jump, so a
  // press that submits and closes the page does not also jump.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      if (menuFocus) ui.Navigate(NavDirection::Up);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      if (menuFocus) ui.Navigate(NavDirection::Down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      if (menuFocus) ui.Navigate(NavDirection::Left);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      if (menuFocus) ui.Navigate(NavDirection::Right);
      break;
    case SDL_CONTROLLER_BUTTON_A:
      if (menuFocus) ui.Submit();
      break;
    case SDL_CONTROLLER_BUTTON_B:
      ui.Cancel();
      // B cancels with or without a focused control.
      break;
    default:
      break;
  }
  // In a run the jump button (the south one unless the player chose another) touches the jump
  // button on the screen, as the jump key does.
  if (!menuFocus && IsJumpControl(BindingDevice::Pad, PadButtonName(button))) {
    jumpButtonHeld_ = static_cast<SDL_GameControllerButton>(button);
    standIns_.Press(engine_, ui, "jump");
  }
}

void ShellEvents::OnPadAxis(const SDL_Event& e) {
  auto it = pads_.find(e.caxis.which);
  if (it == pads_.end()) return;
  // SDL's axes run from -32768 to 32767, so a full negative push divides to slightly below -1 and
  // is clamped; 16384 gives about 0.5.
  const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
  Gamepad* pad = it->second.device;
  switch (e.caxis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      pad->Set("leftStick/x", v);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      pad->Set("leftStick/y", -v);  // up is positive here
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      pad->Set("rightStick/x", v);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      pad->Set("rightStick/y", -v);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      pad->Set("leftTrigger", std::max(v, 0.0f));
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      pad->Set("rightTrigger", std::max(v, 0.0f));
      break;
    default:
      break;
  }
}

void ShellEvents::OnPadSensor(const SDL_Event& e) {
  // A controller's motion sensor tilts the game when the machine has no accelerometer.
  InputSystem* input = Input();
  // An accelerometer opened by OpenDevices takes precedence, so the two sources never write in
  // turn.
  if (accel_ != nullptr || e.csensor.sensor != SDL_SENSOR_ACCEL || input == nullptr) return;
  if (auto* a = input->First<Accelerometer>()) {
    const float g = SDL_STANDARD_GRAVITY;
    // The first reading ends the keys' emulation, which would otherwise compete with the pad.
    a->emulated = false;
    input->emulateAccelerometer = false;
    // SDL reports metres per second squared; dividing by gravity gives multiples of g. The pad's
    // second and third axes also change places and sign: (0, 9.80665, 0) becomes (0, 0, -1).
    a->SetAcceleration({e.csensor.data[0] / g, -e.csensor.data[2] / g, -e.csensor.data[1] / g});
  }
}

void ShellEvents::OnSensor(const SDL_Event& e) {
  InputSystem* input = Input();
  if (accel_ == nullptr || input == nullptr) return;
  if (auto* a = input->First<Accelerometer>()) {
    const float g = SDL_STANDARD_GRAVITY;
    a->SetAcceleration({e.sensor.data[0] / g, e.sensor.data[1] / g, e.sensor.data[2] / g});
  }
}

}  // namespace platform
