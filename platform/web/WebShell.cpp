// The browser shell: SDL2's emscripten video on the page's canvas, the frames run by the
// browser's animation frames (emscripten_set_main_loop), the page's sensors and visibility
// through emscripten's HTML5 callbacks, and the saved folder on IndexedDB.
#include "platform/web/WebShell.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fingers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchStandIn.h"

namespace platform {

namespace {

constexpr float kArenaAspect = 9.0f / 16.0f;  // the game is drawn in portrait at this shape
constexpr double kLongestStep = 0.1;          // a frame after a stall steps the game at most this far

// --- the page, through small pieces of JavaScript (see page/pre.js for the Module side) ---

EM_JS(void, PageSetWakeLock, (int on), {
  if (typeof Module.sparkbotWakeLock == "function") Module.sparkbotWakeLock(!!on);
});

EM_JS(void, PageOpenUrl, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

EM_JS(int, PageFullScreen, (), { return document.fullscreenElement ? 1 : 0; });

EM_JS(void, PageSetFullScreen, (int on), {
  if (typeof Module.sparkbotFullScreen == "function") Module.sparkbotFullScreen(!!on);
});

EM_JS(int, PageIsTouch, (),
      { return (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) ? 1 : 0; });

EM_JS(void, PageSyncSaved, (), {
  if (typeof Module.sparkbotSyncSaved == "function") Module.sparkbotSyncSaved();
});

EM_JS(void, PageFirstFrame, (), {
  if (typeof Module.sparkbotFirstFrame == "function") Module.sparkbotFirstFrame();
});

EM_JS(void, PageNoWebGl, (), {
  if (typeof Module.sparkbotNoWebGl == "function") Module.sparkbotNoWebGl();
});

EM_JS(char*, PageQuery, (), {
  var q = (typeof location != "undefined") ? location.search : "";
  var n = lengthBytesUTF8(q) + 1;
  var p = _malloc(n);
  stringToUTF8(q, p, n);
  return p;
});

EM_JS(void, PageConsole, (const char* line), { console.log(UTF8ToString(line)); });

// --- the screen and the application as the game sees them in a page ---

class WebScreen : public Screen {
 public:
  int width = 540;
  int height = 960;
  float dpi = 96.0f;
  SleepTimeout sleep = SleepTimeout::SystemSetting;

  int Width() const override { return width; }
  int Height() const override { return height; }
  // The page keeps the canvas inside the screen's safe area (its CSS insets), so all of it is.
  Rect SafeArea() const override { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
  float Dpi() const override { return dpi; }
  SleepTimeout GetSleepTimeout() const override { return sleep; }
  void SetSleepTimeout(SleepTimeout t) override {
    sleep = t;
    // A run asks the screen to stay on: the page holds a wake lock where the browser has one.
    PageSetWakeLock(t == SleepTimeout::NeverSleep ? 1 : 0);
  }
};

class WebApplication : public Application {
 public:
  explicit WebApplication(Log& log) : log_(log) {}
  bool touch = false;

  // A page is not closed by the game: Quit is remembered and nothing else happens.
  void Quit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }
  bool IsDesktop() const override { return !touch; }
  void OpenURL(const std::string& url) override {
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
    if (!web) {
      log_.Write("could not open the address " + url);
      return;
    }
    PageOpenUrl(url.c_str());
  }
  // The browser paces the frames to the display.
  int TargetFrameRate() const override { return targetFps_; }
  void SetTargetFrameRate(int fps) override { targetFps_ = fps; }
  bool FullScreen() const override { return PageFullScreen() != 0; }
  void SetFullScreen(bool f) override { PageSetFullScreen(f ? 1 : 0); }

 private:
  Log& log_;
  bool quit_ = false;
  int targetFps_ = -1;
};

const char* KeyName(SDL_Scancode sc) {
  static const std::map<SDL_Scancode, const char*> table = [] {
    std::map<SDL_Scancode, const char*> t;
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    for (int i = 0; i < 26; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)] = letters[i];
    static const char* digits[] = {"digit1", "digit2", "digit3", "digit4", "digit5",
                                   "digit6", "digit7", "digit8", "digit9", "digit0"};
    for (int i = 0; i < 10; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)] = digits[i];
    t[SDL_SCANCODE_SPACE] = "space";
    t[SDL_SCANCODE_RETURN] = "enter";
    t[SDL_SCANCODE_TAB] = "tab";
    t[SDL_SCANCODE_BACKSPACE] = "backspace";
    t[SDL_SCANCODE_ESCAPE] = "escape";
    t[SDL_SCANCODE_LSHIFT] = "leftShift";
    t[SDL_SCANCODE_RSHIFT] = "rightShift";
    t[SDL_SCANCODE_LCTRL] = "leftCtrl";
    t[SDL_SCANCODE_RCTRL] = "rightCtrl";
    t[SDL_SCANCODE_LALT] = "leftAlt";
    t[SDL_SCANCODE_RALT] = "rightAlt";
    t[SDL_SCANCODE_UP] = "upArrow";
    t[SDL_SCANCODE_DOWN] = "downArrow";
    t[SDL_SCANCODE_LEFT] = "leftArrow";
    t[SDL_SCANCODE_RIGHT] = "rightArrow";
    t[SDL_SCANCODE_DELETE] = "delete";
    t[SDL_SCANCODE_HOME] = "home";
    t[SDL_SCANCODE_END] = "end";
    return t;
  }();
  auto it = table.find(sc);
  return it == table.end() ? nullptr : it->second;
}

const char* PadButtonName(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return "buttonSouth";
    case SDL_CONTROLLER_BUTTON_B:
      return "buttonEast";
    case SDL_CONTROLLER_BUTTON_X:
      return "buttonWest";
    case SDL_CONTROLLER_BUTTON_Y:
      return "buttonNorth";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "select";
    case SDL_CONTROLLER_BUTTON_START:
      return "start";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "rightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "dpad/up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "dpad/down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "dpad/left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "dpad/right";
    default:
      return nullptr;
  }
}

Rect Letterbox(float w, float h) {
  float vw = w, vh = h;
  if (w / h > kArenaAspect) {
    vw = std::floor(h * kArenaAspect);
  } else {
    vh = std::floor(w / kArenaAspect);
  }
  return {std::floor((w - vw) * 0.5f), std::floor((h - vh) * 0.5f), vw, vh};
}

// The device's orientation as the acceleration of gravity in its own axes, in g: flat on a table
// (0, 0, -1), held upright in portrait (0, -1, 0), its right side down +x.
Vec3 GravityFromOrientation(double betaDeg, double gammaDeg) {
  const double b = betaDeg * M_PI / 180.0, g = gammaDeg * M_PI / 180.0;
  return {static_cast<float>(std::sin(g) * std::cos(b)), static_cast<float>(-std::sin(b)),
          static_cast<float>(-std::cos(b) * std::cos(g))};
}

// --- the shell ---

class Shell;
std::unique_ptr<Shell> gShell;

class Shell {
 public:
  Shell(Engine& engine, const WebOptions& options) : engine_(engine), options_(options) {}
  bool Open();
  void Layout();
  void Frame();
  std::string Probe(const std::string& path) const;

 private:
  void PumpEvents();
  void HandleKey(const SDL_KeyboardEvent& e);
  void AddController(int index);
  void RemoveController(SDL_JoystickID id);
  Vec2 ToGame(float x, float y) const;
  static EM_BOOL OnOrientation(int, const EmscriptenDeviceOrientationEvent* e, void* self);
  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self);

  InputSystem* Input() const { return engine_.Service<InputSystem>(); }
  EventSystem* Ui() const { return engine_.Service<EventSystem>(); }

  Engine& engine_;
  WebOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlRenderBackend* backend_ = nullptr;
  std::shared_ptr<WebScreen> screen_;
  std::shared_ptr<WebApplication> app_;
  TouchStandIns standIns_;
  int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
  Rect viewport_{};
  struct Pad {
    SDL_GameController* controller = nullptr;
    Gamepad* device = nullptr;
  };
  std::map<SDL_JoystickID, Pad> pads_;
  bool textInput_ = false;
  bool hidden_ = false;
  bool tilted_ = false;
  double last_ = 0;
  long frames_ = 0;
};

bool Shell::Open() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as fingers, not a second mouse
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "sparkbot: cannot start the page's video: %s\n", SDL_GetError());
    return false;
  }
  PrepareGlAttributes();
  int cssW = 540, cssH = 960;
  double w = 0, h = 0;
  if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w >= 1 && h >= 1) {
    cssW = static_cast<int>(w);
    cssH = static_cast<int>(h);
  }
  window_ = SDL_CreateWindow("Sparkbot", 0, 0, cssW, cssH,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    std::fprintf(stderr, "sparkbot: cannot use the page's canvas: %s\n", SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    std::fprintf(stderr, "sparkbot: this browser offers no WebGL 2: %s\n", SDL_GetError());
    PageNoWebGl();
    return false;
  }
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  auto backend = CreateUnstartedGlBackend(&engine_.log, &engine_.resources);
  if (!backend->Start(window_, drawW_, drawH_)) {
    std::fprintf(stderr, "sparkbot: the WebGL 2 renderer could not start (see the log)\n");
    PageNoWebGl();
    return false;
  }
  backend_ = backend.get();
  RenderSystem::Install(engine_, std::move(backend));
  screen_ = std::make_shared<WebScreen>();
  screen_->dpi = static_cast<float>(96.0 * emscripten_get_device_pixel_ratio());
  app_ = std::make_shared<WebApplication>(engine_.log);
  app_->touch = PageIsTouch() != 0;
  engine_.SetScreen(screen_);
  engine_.SetApplication(app_);
  Layout();
  emscripten_set_deviceorientation_callback(this, EM_TRUE, &Shell::OnOrientation);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, &Shell::OnVisibility);
  return true;
}

void Shell::Layout() {
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  SDL_GetWindowSize(window_, &winW_, &winH_);
  if (drawW_ < 1 || drawH_ < 1) return;
  viewport_ = Letterbox(static_cast<float>(drawW_), static_cast<float>(drawH_));
  backend_->Resize(drawW_, drawH_);
  backend_->SetViewport(viewport_);
  screen_->width = static_cast<int>(viewport_.width);
  screen_->height = static_cast<int>(viewport_.height);
  if (auto* input = Input()) {
    if (auto* touch = input->First<Touchscreen>()) touch->screenSize = {viewport_.width, viewport_.height};
  }
}

Vec2 Shell::ToGame(float x, float y) const {
  float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.0f;
  float sy = winH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(winH_) : 1.0f;
  return {x * sx - viewport_.x, static_cast<float>(drawH_) - y * sy - viewport_.y};
}

EM_BOOL Shell::OnOrientation(int, const EmscriptenDeviceOrientationEvent* e, void* self) {
  auto* shell = static_cast<Shell*>(self);
  InputSystem* input = shell->Input();
  if (input == nullptr) return EM_FALSE;
  if (auto* a = input->First<Accelerometer>()) {
    // A real sensor: the keys stop standing in for it.
    a->emulated = false;
    input->emulateAccelerometer = false;
    shell->tilted_ = true;
    a->SetAcceleration(GravityFromOrientation(e->beta, e->gamma));
  }
  return EM_FALSE;
}

EM_BOOL Shell::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto* shell = static_cast<Shell*>(self);
  const bool hidden = e->hidden != 0;
  if (hidden && !shell->hidden_ && shell->options_.onHidden) shell->options_.onHidden();
  shell->hidden_ = hidden;
  // Coming back: the clock starts again from now, not from when the page was left.
  if (!hidden) shell->last_ = emscripten_get_now();
  PageSyncSaved();
  return EM_FALSE;
}

void Shell::AddController(int index) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(index);
  if (c == nullptr) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  InputSystem* input = Input();
  if (pads_.count(id) != 0 || input == nullptr) {
    SDL_GameControllerClose(c);
    return;
  }
  const char* name = SDL_GameControllerName(c);
  Gamepad* pad = input->AddGamepad(GamepadType::Other, name != nullptr ? name : "Gamepad");
  pad->stickDeadzone = 0.15f;
  pads_[id] = {c, pad};
  engine_.log.Write(std::string("controller connected: ") + (name != nullptr ? name : "unnamed"));
}

void Shell::RemoveController(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  if (InputSystem* input = Input()) input->RemoveDevice(it->second.device);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
}

void Shell::HandleKey(const SDL_KeyboardEvent& e) {
  const bool down = e.type == SDL_KEYDOWN;
  if (down) {
    if (EventSystem* ui = Ui()) {
      // As on the desktop: the arrows move a focus a page has given; in a run they tilt.
      const bool menuFocus = ui->Selected() != nullptr;
      switch (e.keysym.scancode) {
        case SDL_SCANCODE_UP:
          if (menuFocus) ui->Navigate(NavDirection::Up);
          break;
        case SDL_SCANCODE_DOWN:
          if (menuFocus) ui->Navigate(NavDirection::Down);
          break;
        case SDL_SCANCODE_LEFT:
          if (menuFocus) ui->Navigate(NavDirection::Left);
          break;
        case SDL_SCANCODE_RIGHT:
          if (menuFocus) ui->Navigate(NavDirection::Right);
          break;
        case SDL_SCANCODE_SPACE:
          if (!menuFocus && e.repeat == 0) standIns_.Press(engine_, *ui, "jump");
          break;
        case SDL_SCANCODE_TAB:
          ui->Navigate((e.keysym.mod & KMOD_SHIFT) != 0 ? NavDirection::Up : NavDirection::Down);
          break;
        case SDL_SCANCODE_RETURN:
          ui->Submit();
          break;
        case SDL_SCANCODE_BACKSPACE:
          if (ui->WantsTextInput()) ui->Backspace();
          break;
        default:
          break;
      }
    }
  }
  if (!down && e.keysym.scancode == SDL_SCANCODE_SPACE) {
    if (EventSystem* ui = Ui()) standIns_.Release(*ui, "jump");
  }
  if (e.repeat != 0) return;
  InputSystem* input = Input();
  if (input == nullptr) return;
  if (const char* name = KeyName(e.keysym.scancode)) {
    if (auto* kb = input->First<Keyboard>()) kb->Set(name, down ? 1.0f : 0.0f);
  }
}

void Shell::PumpEvents() {
  SDL_Event e;
  InputSystem* input = Input();
  EventSystem* ui = Ui();
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          Layout();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(e.key);
        break;
      case SDL_TEXTINPUT:
        if (ui != nullptr) ui->TypeText(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        Vec2 p = ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        if (input != nullptr) {
          if (auto* m = input->First<Mouse>()) m->MoveTo(p);
        }
        if (ui != nullptr) ui->PointerMove(p, -1);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        Vec2 p = ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (input != nullptr) {
          if (auto* m = input->First<Mouse>()) {
            m->MoveTo(p);
            const char* b = e.button.button == SDL_BUTTON_LEFT    ? "leftButton"
                            : e.button.button == SDL_BUTTON_RIGHT ? "rightButton"
                                                                  : "middleButton";
            m->Set(b, down ? 1.0f : 0.0f);
          }
        }
        if (e.button.button == SDL_BUTTON_LEFT && ui != nullptr) {
          if (down) {
            ui->PointerDown(p, -1);
          } else {
            ui->PointerUp(p, -1);
          }
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Each finger on its own (several at once: joystick, jump and wipe together).
        Vec2 p = ToGame(e.tfinger.x * static_cast<float>(winW_), e.tfinger.y * static_cast<float>(winH_));
        const int id = static_cast<int>(e.tfinger.fingerId % 1000000);
        DeliverFinger(engine_, id,
                      e.type == SDL_FINGERDOWN     ? TouchPhase::Began
                      : e.type == SDL_FINGERMOTION ? TouchPhase::Moved
                                                   : TouchPhase::Ended,
                      p);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        AddController(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        RemoveController(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        auto it = pads_.find(e.cbutton.which);
        if (it == pads_.end()) break;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (const char* name = PadButtonName(e.cbutton.button))
          it->second.device->Set(name, down ? 1.0f : 0.0f);
        if (ui == nullptr) break;
        if (!down && e.cbutton.button == SDL_CONTROLLER_BUTTON_A) standIns_.Release(*ui, "jump");
        if (down) {
          const bool menuFocus = ui->Selected() != nullptr;
          switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
              if (menuFocus) ui->Navigate(NavDirection::Up);
              break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
              if (menuFocus) ui->Navigate(NavDirection::Down);
              break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
              if (menuFocus) ui->Navigate(NavDirection::Left);
              break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
              if (menuFocus) ui->Navigate(NavDirection::Right);
              break;
            case SDL_CONTROLLER_BUTTON_A:
              if (menuFocus) {
                ui->Submit();
              } else {
                standIns_.Press(engine_, *ui, "jump");
              }
              break;
            case SDL_CONTROLLER_BUTTON_B:
              ui->Cancel();
              break;
            default:
              break;
          }
        }
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        auto it = pads_.find(e.caxis.which);
        if (it == pads_.end()) break;
        const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
        Gamepad* pad = it->second.device;
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX:
            pad->Set("leftStick/x", v);
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            pad->Set("leftStick/y", -v);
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
        break;
      }
      default:
        break;
    }
  }
  if (ui != nullptr) {
    const bool want = ui->WantsTextInput();
    if (want != textInput_) {
      textInput_ = want;
      if (want) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    }
  }
}

void Shell::Frame() {
  PumpEvents();
  const double now = emscripten_get_now();
  double dt = last_ > 0 ? (now - last_) / 1000.0 : 1.0 / 60.0;
  last_ = now;
  dt = std::clamp(dt, 0.0, kLongestStep);
  if (options_.beforeFrame) options_.beforeFrame();
  engine_.Frame(dt);
  // What the frame wrote to the saved folder goes to IndexedDB before the next one.
  PageSyncSaved();
  if (++frames_ == 1) PageFirstFrame();
}

// What the page's tests ask of an object at a path (the scenario driver's paths): whether it is
// active, its world position, and for a UI object its rectangle in the page's CSS pixels (left,
// top, width, height), which is where a pointer has to go to touch it.
std::string Shell::Probe(const std::string& path) const {
  nlohmann::json j = {{"scene", engine_.ActiveSceneName()}, {"frames", frames_}};
  GameObject* o = path.empty() ? nullptr : engine_.FindByPath(path);
  j["found"] = o != nullptr;
  if (o == nullptr) return j.dump();
  j["active"] = o->ActiveInHierarchy();
  const Vec2 at = o->transform.Position();
  j["position"] = {at.x, at.y};
  if (auto* rt = o->GetComponent<RectTransform>()) {
    const Rect r = rt->PixelRect();
    const float sx = drawW_ > 0 ? static_cast<float>(winW_) / static_cast<float>(drawW_) : 1.0f;
    const float sy = drawH_ > 0 ? static_cast<float>(winH_) / static_cast<float>(drawH_) : 1.0f;
    const float left = (viewport_.x + r.x) * sx;
    const float top = (static_cast<float>(drawH_) - (viewport_.y + r.y + r.height)) * sy;
    j["page"] = {left, top, r.width * sx, r.height * sy};
  }
  return j.dump();
}

std::function<std::string(const std::string&)> gCommands;

void FrameCallback() {
  if (gShell) gShell->Frame();
}

}  // namespace

std::filesystem::path SavedDataFolder() {
  return "/data";
}

std::map<std::string, std::string> PageParameters() {
  std::map<std::string, std::string> out;
  char* raw = PageQuery();
  std::string q = raw != nullptr ? raw : "";
  std::free(raw);
  if (!q.empty() && q[0] == '?') q.erase(0, 1);
  std::size_t at = 0;
  while (at <= q.size() && !q.empty()) {
    std::size_t end = q.find('&', at);
    if (end == std::string::npos) end = q.size();
    const std::string part = q.substr(at, end - at);
    if (!part.empty()) {
      const std::size_t eq = part.find('=');
      if (eq == std::string::npos) {
        out[part] = "";
      } else {
        out[part.substr(0, eq)] = part.substr(eq + 1);
      }
    }
    at = end + 1;
  }
  return out;
}

void SetPageCommands(std::function<std::string(const std::string&)> run) {
  gCommands = std::move(run);
}

void ConsoleLine(const std::string& line) {
  PageConsole(line.c_str());
}

int RunWeb(Engine& engine, const WebOptions& options, const std::function<void(Engine&)>& install,
           const std::function<bool(Engine&)>& start) {
  gShell = std::make_unique<Shell>(engine, options);
  if (!gShell->Open()) {
    gShell.reset();
    return 1;
  }
  install(engine);
  // Until the page's orientation sensor speaks, the keys tilt the game, as on a desktop.
  if (InputSystem* input = engine.Service<InputSystem>()) input->emulateAccelerometer = true;
  if (!start(engine)) return 2;
  gShell->Layout();
  // The browser calls the frames from here on; main returns and the page keeps the game.
  emscripten_set_main_loop(&FrameCallback, 0, 0);
  return 0;
}

}  // namespace platform

// The page's tests set the game up through this (see page/pre.js, Module.sparkbotDriver).
extern "C" EMSCRIPTEN_KEEPALIVE const char* sparkbot_command(const char* line) {
  static std::string answer;
  answer = platform::gCommands ? platform::gCommands(line != nullptr ? line : "")
                               : std::string(R"({"error":"this page takes no commands"})");
  return answer.c_str();
}

// The page's tests read the game through this (see page/pre.js, Module.sparkbotProbe).
extern "C" EMSCRIPTEN_KEEPALIVE const char* sparkbot_probe(const char* path) {
  static std::string answer;
  answer = platform::gShell ? platform::gShell->Probe(path != nullptr ? path : "") : std::string("{}");
  return answer.c_str();
}
