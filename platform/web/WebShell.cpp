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
#include "platform/shell/FrameStep.h"
#include "platform/shell/ShellEvents.h"
#include "platform/shell/ShellScreen.h"
#include "platform/shell/View.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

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

// The orientation sensor's readings go to sparkbot_orientation. A browser with no sensor (most
// computers) sends one event of nulls: that is no reading, and the keys and a gamepad's stick go
// on tilting the game.
EM_JS(void, PageListenToOrientation, (), {
  window.addEventListener(
      "deviceorientation",
      function(e) {
        if (e.beta == null || e.gamma == null) return;
        Module["_sparkbot_orientation"](e.beta, e.gamma);
      },
      true);
});

// --- the screen and the application as the game sees them in a page ---

// The page keeps the canvas inside the screen's safe area (its CSS insets).
class WebScreen : public ShellScreen {
  // A run asks the screen to stay on: the page holds a wake lock where the browser has one.
  void SleepTimeoutChanged() override {
    PageSetWakeLock(GetSleepTimeout() == SleepTimeout::NeverSleep ? 1 : 0);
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
    if (!OpensOutsideTheGame(url)) {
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
  Shell(Engine& engine, const WebOptions& options)
      : engine_(engine), options_(options), events_(engine), step_(engine, events_) {}
  bool Open();
  void Layout();
  void Frame();
  void Orientation(double betaDeg, double gammaDeg);
  std::string Probe(const std::string& path) const;

 private:
  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self);

  InputSystem* Input() const { return engine_.Service<InputSystem>(); }

  Engine& engine_;
  WebOptions options_;
  // SDL's events as the game takes them, and the frame around the engine's step: the same as
  // the desktop window's. The page has no loop of its own: the browser calls Frame.
  ShellEvents events_;
  FrameStep step_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlRenderBackend* backend_ = nullptr;
  std::shared_ptr<WebScreen> screen_;
  std::shared_ptr<WebApplication> app_;
  WindowView view_;
  bool hidden_ = false;
};

bool Shell::Open() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as fingers, not a second mouse
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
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
  int drawW = 0, drawH = 0;
  SDL_GL_GetDrawableSize(window_, &drawW, &drawH);
  auto backend = CreateUnstartedGlBackend(&engine_.log, &engine_.resources);
  if (!backend->Start(window_, drawW, drawH)) {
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

  events_.hooks.window = [this](const SDL_WindowEvent& e) {
    if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.event == SDL_WINDOWEVENT_RESIZED) Layout();
  };
  // The browser shows what the frame drew when the callback returns: nothing to swap.
  step_.hooks.beforeFrame = options_.beforeFrame;
  Layout();
  PageListenToOrientation();
  emscripten_set_visibilitychange_callback(this, EM_FALSE, &Shell::OnVisibility);
  return true;
}

void Shell::Layout() {
  int drawW = 0, drawH = 0, winW = 0, winH = 0;
  SDL_GL_GetDrawableSize(window_, &drawW, &drawH);
  SDL_GetWindowSize(window_, &winW, &winH);
  if (drawW < 1 || drawH < 1) return;
  view_ = WindowView::Of(drawW, drawH, winW, winH);
  events_.SetView(view_);
  backend_->Resize(drawW, drawH);
  backend_->SetViewport(view_.viewport);
  screen_->width = static_cast<int>(view_.viewport.width);
  screen_->height = static_cast<int>(view_.viewport.height);
}

void Shell::Orientation(double betaDeg, double gammaDeg) {
  InputSystem* input = Input();
  if (input == nullptr) return;
  if (auto* a = input->First<Accelerometer>()) {
    // A real sensor: the keys stop standing in for it.
    a->emulated = false;
    input->emulateAccelerometer = false;
    a->SetAcceleration(GravityFromOrientation(betaDeg, gammaDeg));
  }
}

EM_BOOL Shell::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto* shell = static_cast<Shell*>(self);
  const bool hidden = e->hidden != 0;
  if (hidden && !shell->hidden_ && shell->options_.onHidden) shell->options_.onHidden();
  shell->hidden_ = hidden;
  // Coming back: the clock starts again from now, not from when the page was left.
  if (!hidden) shell->step_.clock.Restart();
  PageSyncSaved();
  return EM_FALSE;
}

void Shell::Frame() {
  step_.Run();
  // What the frame wrote to the saved folder goes to IndexedDB before the next one.
  PageSyncSaved();
  if (step_.FramesShown() == 1) {
    // As on the desktop: controllers are looked for once there is a picture.
    events_.OpenDevices({});
    PageFirstFrame();
  }
}

// What the page's tests ask of an object at a path (the scenario driver's paths): whether it is
// active, its world position, and for a UI object its rectangle in the page's CSS pixels (left,
// top, width, height), which is where a pointer has to go to touch it.
std::string Shell::Probe(const std::string& path) const {
  nlohmann::json j = {{"scene", engine_.ActiveSceneName()}, {"frames", step_.FramesShown()}};
  GameObject* o = path.empty() ? nullptr : engine_.FindByPath(path);
  j["found"] = o != nullptr;
  if (o == nullptr) return j.dump();
  j["active"] = o->ActiveInHierarchy();
  const Vec2 at = o->transform.Position();
  j["position"] = {at.x, at.y};
  if (auto* rt = o->GetComponent<RectTransform>()) {
    const Rect r = rt->PixelRect();
    const WindowView& v = view_;
    const float sx =
        v.drawWidth > 0 ? static_cast<float>(v.windowWidth) / static_cast<float>(v.drawWidth) : 1.0f;
    const float sy =
        v.drawHeight > 0 ? static_cast<float>(v.windowHeight) / static_cast<float>(v.drawHeight) : 1.0f;
    const float left = (v.viewport.x + r.x) * sx;
    const float top = (static_cast<float>(v.drawHeight) - (v.viewport.y + r.y + r.height)) * sy;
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

// A reading of the device's orientation sensor, in degrees (see PageListenToOrientation).
extern "C" EMSCRIPTEN_KEEPALIVE void sparkbot_orientation(double beta, double gamma) {
  if (platform::gShell) platform::gShell->Orientation(beta, gamma);
}

// The page's tests read the game through this (see page/pre.js, Module.sparkbotProbe).
extern "C" EMSCRIPTEN_KEEPALIVE const char* sparkbot_probe(const char* path) {
  static std::string answer;
  answer = platform::gShell ? platform::gShell->Probe(path != nullptr ? path : "") : std::string("{}");
  return answer.c_str();
}
