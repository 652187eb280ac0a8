// The SDL2 desktop shell.
#include "platform/desktop/DesktopShell.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/desktop/FrameTimeOverlay.h"
#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshots.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fingers.h"
#include "platform/ui/TouchStandIn.h"

namespace platform {

namespace {

constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
constexpr float kArenaAspect = 9.0f / 16.0f;  // the game is drawn in portrait at this shape

// --- the screen and the application as the game sees them on a desktop ---

class DesktopScreen : public Screen {
 public:
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  float dpi = 96.0f;
  SleepTimeout sleep = SleepTimeout::SystemSetting;

  int Width() const override { return width; }
  int Height() const override { return height; }
  Rect SafeArea() const override { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
  float Dpi() const override { return dpi; }
  SleepTimeout GetSleepTimeout() const override { return sleep; }
  void SetSleepTimeout(SleepTimeout t) override {
    sleep = t;
    asked_ = true;
    if (open_) Apply();
  }
  // The window is open: what the game asked while it was being installed takes effect (the video
  // system is not to be called from the installing thread while the window is made).
  void Open() {
    open_ = true;
    if (asked_) Apply();
  }

 private:
  void Apply() {
    if (sleep == SleepTimeout::NeverSleep) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
  bool open_ = false;
  bool asked_ = false;
};

class DesktopApplication : public Application {
 public:
  explicit DesktopApplication(Log& log) : log_(log) {}
  bool quit = false;
  int targetFps = -1;
  bool fullScreen = false;
  bool fullScreenChanged = false;

  void Quit() override { quit = true; }
  bool QuitRequested() const override { return quit; }
  bool IsDesktop() const override { return true; }
  void OpenURL(const std::string& url) override {
    // Only web and mail addresses leave the game; anything else could start a local program.
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
    if (!web || SDL_OpenURL(url.c_str()) != 0) log_.Write("could not open the address " + url);
  }
  int TargetFrameRate() const override { return targetFps; }
  void SetTargetFrameRate(int fps) override { targetFps = fps; }
  bool FullScreen() const override { return fullScreen; }
  void SetFullScreen(bool f) override {
    if (f == fullScreen) return;
    fullScreen = f;
    fullScreenChanged = true;
  }

 private:
  Log& log_;
};

// --- the window's place, kept between launches ---

struct Placement {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int w = kDefaultWidth;
  int h = kDefaultHeight;
  bool fullscreen = false;
};

std::filesystem::path PlacementFile(const std::filesystem::path& dataDir) {
  return dataDir / "window.json";
}

// The usable part (without panels and docks) of the display that shows most of `r`, else of
// the first display.
SDL_Rect UsableBoundsFor(const SDL_Rect& r) {
  SDL_Rect best{0, 0, 0, 0};
  int bestArea = -1;
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(d, &bounds) != 0 && SDL_GetDisplayBounds(d, &bounds) != 0) continue;
    SDL_Rect overlap;
    int area = SDL_IntersectRect(&r, &bounds, &overlap) ? overlap.w * overlap.h : 0;
    if (area > bestArea) {
      bestArea = area;
      best = bounds;
    }
  }
  return best;
}

// The default window: portrait at the game's shape, 540 x 960 where that fits, else 90 % of
// the usable height of the display it opens on.
Placement DefaultPlacement() {
  Placement p;
  SDL_Rect usable = UsableBoundsFor(SDL_Rect{0, 0, 1, 1});
  if (usable.h > 0) {
    int h = std::min(kDefaultHeight, static_cast<int>(std::floor(usable.h * 0.9)));
    int w = static_cast<int>(std::lround(h * kArenaAspect));
    if (w > usable.w) {
      w = static_cast<int>(std::floor(usable.w * 0.9));
      h = static_cast<int>(std::lround(w / kArenaAspect));
    }
    p.w = std::max(w, 180);
    p.h = std::max(h, 320);
  }
  return p;
}

// A remembered window that no longer fits the display it was on (a smaller or a missing
// screen) is shrunk to fit, keeping its shape, and moved fully onto that display.
Placement BringOnScreen(Placement p) {
  if (p.x == SDL_WINDOWPOS_CENTERED || p.y == SDL_WINDOWPOS_CENTERED) return p;
  SDL_Rect usable = UsableBoundsFor(SDL_Rect{p.x, p.y, p.w, p.h});
  if (usable.w <= 0 || usable.h <= 0) return p;
  if (p.w > usable.w || p.h > usable.h) {
    double k = std::min(static_cast<double>(usable.w) / p.w, static_cast<double>(usable.h) / p.h);
    p.w = std::max(180, static_cast<int>(std::floor(p.w * k)));
    p.h = std::max(320, static_cast<int>(std::floor(p.h * k)));
  }
  p.x = std::clamp(p.x, usable.x, std::max(usable.x, usable.x + usable.w - p.w));
  p.y = std::clamp(p.y, usable.y, std::max(usable.y, usable.y + usable.h - p.h));
  return p;
}

Placement LoadPlacement(const std::filesystem::path& dataDir, Log& log) {
  Placement p = DefaultPlacement();
  std::ifstream in(PlacementFile(dataDir));
  if (!in) return p;
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) {
    log.Write("the saved window placement is unreadable; using the default");
    return p;
  }
  auto intAt = [&](const char* k, int fallback) {
    return j.contains(k) && j[k].is_number_integer() ? j[k].get<int>() : fallback;
  };
  Placement saved{intAt("x", p.x), intAt("y", p.y), intAt("w", p.w), intAt("h", p.h),
                  j.contains("fullscreen") && j["fullscreen"].is_boolean() && j["fullscreen"].get<bool>()};
  if (saved.w < 200 || saved.h < 200 || saved.w > 16384 || saved.h > 16384) return p;
  return BringOnScreen(saved);
}

void SavePlacement(const std::filesystem::path& dataDir, SDL_Window* window, bool fullscreen) {
  Placement p;
  p.fullscreen = fullscreen;
  if (!fullscreen) {
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.w, &p.h);
  } else if (std::ifstream in(PlacementFile(dataDir)); in) {
    // Keep the windowed place from before full screen.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object()) {
      p.x = j.value("x", p.x);
      p.y = j.value("y", p.y);
      p.w = j.value("w", p.w);
      p.h = j.value("h", p.h);
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  auto tmp = PlacementFile(dataDir).string() + ".tmp";
  {
    std::ofstream out(tmp);
    out << nlohmann::json{{"x", p.x}, {"y", p.y}, {"w", p.w}, {"h", p.h}, {"fullscreen", p.fullscreen}}
               .dump();
  }
  std::filesystem::rename(tmp, PlacementFile(dataDir), ec);
}

// --- the sound libraries' own messages ---

// The sound libraries print their device probing to stderr (the ALSA library through its error
// handler, OpenAL Soft at its default log level). A window run keeps the terminal for the
// game's own warnings, so their lines go to the debug log instead.
Log* gSoundLog = nullptr;

extern "C" void AlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  (void)file;
  (void)line;
  (void)function;
  (void)err;
  if (gSoundLog == nullptr || fmt == nullptr) return;
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  gSoundLog->Write(std::string("audio (ALSA): ") + buf);
}

void QuietSoundLibraries(Log& log) {
  gSoundLog = &log;
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // a value the player set stays
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL)) {
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaMessage);
    // The library stays loaded: OpenAL Soft opens the same one later and keeps the handler.
  }
}

// --- keys ---

const char* KeyName(SDL_Scancode sc) {
  static const std::map<SDL_Scancode, const char*> table = [] {
    std::map<SDL_Scancode, const char*> t;
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    for (int i = 0; i < 26; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)] = letters[i];
    static const char* digits[] = {"digit1", "digit2", "digit3", "digit4", "digit5",
                                   "digit6", "digit7", "digit8", "digit9", "digit0"};
    for (int i = 0; i < 10; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)] = digits[i];
    static const char* fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    for (int i = 0; i < 12; ++i) t[static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i)] = fkeys[i];
    t[SDL_SCANCODE_SPACE] = "space";
    t[SDL_SCANCODE_RETURN] = "enter";
    t[SDL_SCANCODE_KP_ENTER] = "enter";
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
    t[SDL_SCANCODE_INSERT] = "insert";
    t[SDL_SCANCODE_HOME] = "home";
    t[SDL_SCANCODE_END] = "end";
    t[SDL_SCANCODE_PAGEUP] = "pageUp";
    t[SDL_SCANCODE_PAGEDOWN] = "pageDown";
    t[SDL_SCANCODE_MINUS] = "minus";
    t[SDL_SCANCODE_EQUALS] = "equals";
    t[SDL_SCANCODE_COMMA] = "comma";
    t[SDL_SCANCODE_PERIOD] = "period";
    t[SDL_SCANCODE_SLASH] = "slash";
    t[SDL_SCANCODE_BACKSLASH] = "backslash";
    t[SDL_SCANCODE_SEMICOLON] = "semicolon";
    t[SDL_SCANCODE_APOSTROPHE] = "quote";
    t[SDL_SCANCODE_GRAVE] = "backquote";
    t[SDL_SCANCODE_LEFTBRACKET] = "leftBracket";
    t[SDL_SCANCODE_RIGHTBRACKET] = "rightBracket";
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
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return "leftStickPress";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return "rightStickPress";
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

GamepadType PadType(SDL_GameController* c) {
  switch (SDL_GameControllerGetType(c)) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
      return GamepadType::DualShock;
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE:
      return GamepadType::XInput;
    default:
      return GamepadType::Other;
  }
}

// The part of a drawable of w x h pixels the game is drawn in: the largest rectangle of the
// game's shape, centred; the rest is left black.
Rect Letterbox(float w, float h) {
  float vw = w, vh = h;
  if (w / h > kArenaAspect) {
    vw = std::floor(h * kArenaAspect);
  } else {
    vh = std::floor(w / kArenaAspect);
  }
  return {std::floor((w - vw) * 0.5f), std::floor((h - vh) * 0.5f), vw, vh};
}

// --- frame pacing ---

constexpr std::int64_t kSpinNs = 200'000;  // how much of a frame's wait is spent on the clock

std::int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

void SleepUntilNs(std::int64_t at) {
  timespec t{static_cast<time_t>(at / 1'000'000'000LL), static_cast<long>(at % 1'000'000'000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

// --- the shell ---

class Shell {
 public:
  Shell(Engine& engine, const DesktopOptions& options) : engine_(engine), options_(options) {}
  ~Shell();
  // Starts the video system and makes what the game is installed on: the backend (not started
  // yet), the screen and the application.
  bool Begin();
  // Opens the window and its GL context and starts the backend on it. Touches nothing the game
  // uses, so that the game can be installed meanwhile on another thread.
  bool OpenWindow();
  // The window is open and the game installed: the screen takes the window's real size.
  void Opened();
  void SetIcon();
  int Run();

 private:
  void Layout();
  void OpenDevices();
  void PumpEvents();
  void HandleKey(const SDL_KeyboardEvent& e);
  void HandleWindow(const SDL_WindowEvent& e);
  void AddController(int deviceIndex);
  void RemoveController(SDL_JoystickID id);
  void ApplyFullScreen(bool on);
  void TakeScreenshot();
  // Window points to game pixels: bottom-left origin, inside the letter-boxed viewport.
  Vec2 ToGame(float windowX, float windowY) const;
  Vec2 FingerToGame(float nx, float ny) const;
  void Pointer(int kind, Vec2 pos, int pointerId);

  // Completes the engine's profile of the frame just shown with the shell's own parts.
  void RecordFrame(double pumpSeconds, double swapSeconds, double totalSeconds, double realSeconds);

  InputSystem* Input() const { return engine_.Service<InputSystem>(); }
  EventSystem* Ui() const { return engine_.Service<EventSystem>(); }
  // The keys that touch on-screen controls (Space and a pad's south button: the jump button).
  TouchStandIns standIns_;

  Engine& engine_;
  DesktopOptions options_;
  Placement place_;
  std::future<std::pair<SDL_Surface*, std::string>> icon_;  // the decoded icon, or why not
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlRenderBackend* backend_ = nullptr;
  std::shared_ptr<DesktopScreen> screen_;
  std::shared_ptr<DesktopApplication> app_;
  int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
  Rect viewport_{};
  bool minimized_ = false;
  bool hidden_ = false;
  bool quit_ = false;
  struct Pad {
    SDL_GameController* controller = nullptr;
    Gamepad* device = nullptr;
  };
  std::map<SDL_JoystickID, Pad> pads_;
  SDL_Sensor* accel_ = nullptr;
  bool textInput_ = false;
  bool mouseDown_ = false;
  FrameTimeOverlay overlay_;
  bool overlayAdded_ = false;
  // F12 asks for a screenshot of the next frame, drawn without the note of an earlier one.
  bool screenshotWanted_ = false;
  ScreenshotNote screenshotNote_{engine_};
};

Shell::~Shell() {
  gSoundLog = nullptr;
  if (icon_.valid()) {
    if (SDL_Surface* icon = icon_.get().first) SDL_FreeSurface(icon);
  }
  if (overlayAdded_) {
    if (auto* render = engine_.Service<RenderSystem>()) render->RemoveOverlay(&overlay_);
  }
  if (auto* render = engine_.Service<RenderSystem>()) render->RemoveOverlay(&screenshotNote_);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  if (accel_ != nullptr) SDL_SensorClose(accel_);
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool Shell::Begin() {
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as fingers, not a second mouse
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Controllers and sensors start after the first frame is shown (OpenDevices): looking for
  // them is a good part of a start, and nobody presses a button before there is a window.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "sparkbot: cannot start the window system: %s\n", SDL_GetError());
    return false;
  }

  // The pictures and glyphs the last start's first frame drew, and the window's icon, are read
  // while the window opens. (Not sooner: the video system starts a helper process, and a copy of
  // a process that is busy filling its memory is slow to make.) No cache folder (a test's shell):
  // nothing is kept, rather than folders wherever the program was started.
  std::shared_ptr<GlCacheWarmUp> warmUp;
  if (!options_.cacheDir.empty())
    warmUp = WarmUpGlCaches(options_.cacheDir / "sprites", options_.cacheDir / "glyphs");
  if (!options_.iconFile.empty()) {
    icon_ = std::async(std::launch::async, [file = options_.iconFile] {
      SDL_Surface* icon = IMG_Load(file.string().c_str());
      return std::pair<SDL_Surface*, std::string>(icon, icon == nullptr ? IMG_GetError() : "");
    });
  }
  QuietSoundLibraries(engine_.log);
  place_ = LoadPlacement(options_.stateDir, engine_.log);
  if (options_.windowed) {
    place_.w = options_.windowed->first;
    place_.h = options_.windowed->second;
    place_.x = place_.y = SDL_WINDOWPOS_CENTERED;
    place_.fullscreen = false;
  }
  if (options_.fullscreen) place_.fullscreen = true;

  // The backend exists before its window, so that the game can be installed on it meanwhile.
  // Linked programs are kept in the cache folder as the driver's binaries, as the art is.
  auto backend = CreateUnstartedGlBackend(
      &engine_.log, &engine_.resources,
      options_.cacheDir.empty() ? std::filesystem::path() : options_.cacheDir / "programs");
  // Rasterised art and text are kept in the cache folder: a later start draws its first frame
  // from them.
  if (!options_.cacheDir.empty()) {
    backend->SetRasterCache(options_.cacheDir / "sprites");
    backend->SetGlyphCache(options_.cacheDir / "glyphs");
    backend->TakeWarmUp(std::move(warmUp));
  }
  backend_ = backend.get();
  RenderSystem::Install(engine_, std::move(backend));

  // Until the window is open, the screen is the size it is asked to be; Layout then sets what
  // it is.
  screen_ = std::make_shared<DesktopScreen>();
  int w = place_.w, h = place_.h;
  SDL_DisplayMode desktop;
  if (place_.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    w = desktop.w;
    h = desktop.h;
  }
  const Rect v = Letterbox(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
  screen_->width = static_cast<int>(v.width);
  screen_->height = static_cast<int>(v.height);
  app_ = std::make_shared<DesktopApplication>(engine_.log);
  app_->fullScreen = place_.fullscreen;
  engine_.SetScreen(screen_);
  engine_.SetApplication(app_);
  return true;
}

bool Shell::OpenWindow() {
  PrepareGlAttributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (place_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), place_.x, place_.y, place_.w, place_.h, flags);
  if (window_ == nullptr) {
    std::fprintf(stderr, "sparkbot: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    std::fprintf(stderr, "sparkbot: cannot make an OpenGL ES 3.0 context: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_SetSwapInterval(0);  // the loop paces itself to the game's target frame rate

  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  if (!backend_->Start(window_, drawW_, drawH_)) {
    std::fprintf(stderr, "sparkbot: the OpenGL ES 3.0 renderer could not start (see the log)\n");
    return false;
  }
  return true;
}

// The icon is handed to the window system once the first frame is shown: it is a quarter of a
// megabyte sent to the display, and nothing of the first frame needs it.
void Shell::SetIcon() {
  if (!icon_.valid()) return;
  auto [icon, error] = icon_.get();
  if (icon != nullptr) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  } else {
    engine_.log.Write("the window icon " + options_.iconFile.string() + " could not be read: " + error);
  }
}

void Shell::Opened() {
  float ddpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
    screen_->dpi = ddpi;
  }
  screen_->Open();
  Layout();
}

void Shell::Layout() {
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  SDL_GetWindowSize(window_, &winW_, &winH_);
  viewport_ = Letterbox(static_cast<float>(drawW_), static_cast<float>(drawH_));
  const float vw = viewport_.width, vh = viewport_.height;
  backend_->Resize(drawW_, drawH_);
  backend_->SetViewport(viewport_);
  screen_->width = static_cast<int>(vw);
  screen_->height = static_cast<int>(vh);
  overlay_.SetArea({vw, vh});
  if (auto* input = Input()) {
    if (auto* touch = input->First<Touchscreen>()) touch->screenSize = {vw, vh};
  }
}

Vec2 Shell::ToGame(float x, float y) const {
  float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.0f;
  float sy = winH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(winH_) : 1.0f;
  float px = x * sx;
  float py = static_cast<float>(drawH_) - y * sy;
  return {px - viewport_.x, py - viewport_.y};
}

Vec2 Shell::FingerToGame(float nx, float ny) const {
  return ToGame(nx * static_cast<float>(winW_), ny * static_cast<float>(winH_));
}

void Shell::Pointer(int kind, Vec2 pos, int pointerId) {
  EventSystem* ui = Ui();
  if (ui == nullptr) return;
  if (kind == 0) ui->PointerDown(pos, pointerId);
  if (kind == 1) ui->PointerMove(pos, pointerId);
  if (kind == 2) ui->PointerUp(pos, pointerId);
}

void Shell::AddController(int index) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(index);
  if (c == nullptr) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (pads_.count(id) != 0) {
    SDL_GameControllerClose(c);
    return;
  }
  InputSystem* input = Input();
  if (input == nullptr) {
    SDL_GameControllerClose(c);
    return;
  }
  const char* name = SDL_GameControllerName(c);
  Gamepad* pad = input->AddGamepad(PadType(c), name != nullptr ? name : "Gamepad");
  pad->stickDeadzone = 0.15f;
  if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
    SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
  pads_[id] = {c, pad};
  engine_.log.Write(std::string("controller connected: ") + (name != nullptr ? name : "unnamed"));
}

void Shell::RemoveController(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  if (InputSystem* input = Input()) input->RemoveDevice(it->second.device);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  engine_.log.Write("controller disconnected");
}

void Shell::ApplyFullScreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  app_->fullScreen = on;
  app_->fullScreenChanged = false;
  Layout();
}

void Shell::TakeScreenshot() {
  screenshotWanted_ = false;
  const std::filesystem::path dir = options_.dataDir / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = NextScreenshotPath(dir, std::chrono::system_clock::now());
  const bool saved = !file.empty() && backend_->SaveScreenshot(file);
  if (saved) engine_.log.Write("screenshot saved: " + file.string());
  if (file.empty()) engine_.log.Write("screenshot: no free name in " + dir.string());
  screenshotNote_.SetHidden(false);
  screenshotNote_.Show(saved, file);
}

void Shell::HandleKey(const SDL_KeyboardEvent& e) {
  bool down = e.type == SDL_KEYDOWN;
  if (down && e.repeat == 0) {
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    if (e.keysym.scancode == SDL_SCANCODE_F11 || (alt && e.keysym.scancode == SDL_SCANCODE_RETURN)) {
      ApplyFullScreen(!app_->fullScreen);
    }
    if (e.keysym.scancode == SDL_SCANCODE_F3) overlay_.SetVisible(!overlay_.Visible());
    if (e.keysym.scancode == SDL_SCANCODE_F12) {
      screenshotWanted_ = true;
      screenshotNote_.SetHidden(true);
    }
  }
  if (down) {
    if (EventSystem* ui = Ui()) {
      // The arrows move the menu focus only while a page has given the focus to one of its
      // controls; in a run they tilt the robot and must not light up its buttons. Tab always
      // enters the interface.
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
          // Space touches the run's jump button, as a finger would.
          if (!menuFocus && e.repeat == 0) standIns_.Press(engine_, *ui, "jump");
          break;
        case SDL_SCANCODE_TAB:
          ui->Navigate((e.keysym.mod & KMOD_SHIFT) != 0 ? NavDirection::Up : NavDirection::Down);
          break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
          if ((e.keysym.mod & KMOD_ALT) == 0) ui->Submit();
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
  if (e.keysym.scancode == SDL_SCANCODE_AC_BACK) {
    if (auto* sys = input->First<SystemKeys>()) sys->Set("back", down ? 1.0f : 0.0f);
    return;
  }
  if (const char* name = KeyName(e.keysym.scancode)) {
    if (auto* kb = input->First<Keyboard>()) kb->Set(name, down ? 1.0f : 0.0f);
  }
}

void Shell::HandleWindow(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      Layout();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      Layout();
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      hidden_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      hidden_ = false;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    default:
      break;
  }
}

void Shell::PumpEvents() {
  SDL_Event e;
  InputSystem* input = Input();
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        HandleWindow(e.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(e.key);
        break;
      case SDL_TEXTINPUT:
        if (EventSystem* ui = Ui()) ui->TypeText(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        Vec2 p = ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        if (input != nullptr) {
          if (auto* m = input->First<Mouse>()) m->MoveTo(p);
        }
        Pointer(1, p, -1);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        Vec2 p = ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (input != nullptr) {
          if (auto* m = input->First<Mouse>()) {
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
        if (e.button.button == SDL_BUTTON_LEFT) {
          Pointer(down ? 0 : 2, p, -1);
          mouseDown_ = down;
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Vec2 p = FingerToGame(e.tfinger.x, e.tfinger.y);
        int id = static_cast<int>(e.tfinger.fingerId % 1000000);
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
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (const char* name = PadButtonName(e.cbutton.button))
          it->second.device->Set(name, down ? 1.0f : 0.0f);
        if (!down && e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
          if (EventSystem* ui = Ui()) standIns_.Release(*ui, "jump");
        }
        if (down) {
          if (EventSystem* ui = Ui()) {
            // As with the arrow keys: the d-pad moves a focus a page has given, and A presses
            // the focused control only (in a run A is not a menu key).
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
                // In a run the south button touches the jump button, as Space does.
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
        }
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        auto it = pads_.find(e.caxis.which);
        if (it == pads_.end()) break;
        float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
        Gamepad* pad = it->second.device;
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX:
            pad->Set("leftStick/x", v);
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            pad->Set("leftStick/y", -v);
            break;  // up is positive here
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
      case SDL_CONTROLLERSENSORUPDATE: {
        // A controller's motion sensor tilts the game when the machine has no accelerometer.
        if (accel_ != nullptr || e.csensor.sensor != SDL_SENSOR_ACCEL || input == nullptr) break;
        if (auto* a = input->First<Accelerometer>()) {
          const float g = SDL_STANDARD_GRAVITY;
          a->emulated = false;
          input->emulateAccelerometer = false;
          a->SetAcceleration({e.csensor.data[0] / g, -e.csensor.data[2] / g, -e.csensor.data[1] / g});
        }
        break;
      }
      case SDL_SENSORUPDATE: {
        if (accel_ == nullptr || input == nullptr) break;
        if (auto* a = input->First<Accelerometer>()) {
          const float g = SDL_STANDARD_GRAVITY;
          a->SetAcceleration({e.sensor.data[0] / g, e.sensor.data[1] / g, e.sensor.data[2] / g});
        }
        break;
      }
      default:
        break;
    }
  }
  if (EventSystem* ui = Ui()) {
    bool want = ui->WantsTextInput();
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

void Shell::OpenDevices() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    engine_.log.Write(std::string("controllers and sensors are not available: ") + SDL_GetError());
    return;
  }
  // The community controller database, where the player keeps one beside the saved data.
  auto db = options_.dataDir / "gamecontrollerdb.txt";
  if (std::filesystem::exists(db)) SDL_GameControllerAddMappingsFromFile(db.string().c_str());
  InputSystem* input = Input();
  if (input == nullptr) return;
  for (int s = 0; s < SDL_NumSensors(); ++s) {
    if (SDL_SensorGetDeviceType(s) == SDL_SENSOR_ACCEL) {
      accel_ = SDL_SensorOpen(s);
      break;
    }
  }
  if (accel_ != nullptr) {
    // A real accelerometer after all: the keys stop standing in for it.
    input->emulateAccelerometer = false;
    if (auto* a = input->First<Accelerometer>()) a->emulated = false;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) AddController(i);
}

int Shell::Run() {
  if (InputSystem* input = Input()) {
    // Until OpenDevices finds a sensor, the keys tilt the game, as on most desktops.
    input->emulateAccelerometer = true;
    Layout();
  }

  // Drawn after the interface (the game's wiring added its overlay already), so it is on top.
  if (auto* render = engine_.Service<RenderSystem>()) {
    render->AddOverlay(&overlay_);
    overlayAdded_ = true;
    // Over everything, the frame times too.
    render->AddOverlay(&screenshotNote_);
  }

  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  std::int64_t deadline = 0;  // the pacing's next frame start, in MonotonicNs
  int frame = 0;
  const bool capture = options_.screenshot.has_value();
  while (!quit_ && !app_->quit) {
    const std::int64_t frameStart = MonotonicNs();
    PumpEvents();
    const std::int64_t pumped = MonotonicNs();
    if (app_->fullScreenChanged) ApplyFullScreen(app_->fullScreen);
    if ((minimized_ || hidden_) && !options_.runInBackground && !capture) {
      // A phone app in the background stands still; so does the game while nobody can see it.
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last) / freq;
    last = now;
    // A capture steps at the game's own rate, so the picture is the same however slow the
    // machine draws.
    if (capture) dt = 1.0 / 120.0;
    if (options_.beforeFrame) options_.beforeFrame();
    engine_.profiling = options_.profile != nullptr || overlay_.Visible();
    engine_.Frame(dt);
    ++frame;
    const bool lastShot = capture && frame >= options_.frames;
    // The capture reads the back buffer before it is shown; that is not part of the frame.
    const std::int64_t shotStart = MonotonicNs();
    if (screenshotWanted_) TakeScreenshot();
    const bool shotOk = !lastShot || backend_->SaveScreenshot(*options_.screenshot);
    const std::int64_t swapStart = MonotonicNs();
    SDL_GL_SwapWindow(window_);
    if (engine_.profiling) {
      const std::int64_t end = MonotonicNs();
      RecordFrame((pumped - frameStart) * 1e-9, (end - swapStart) * 1e-9,
                  (end - frameStart - (swapStart - shotStart)) * 1e-9, dt);
    }
    if (lastShot) {
      if (!shotOk)
        std::fprintf(stderr, "sparkbot: could not write the screenshot %s\n", options_.screenshot->c_str());
      return shotOk ? 0 : 1;
    }
    if (frame == 1) {
      OpenDevices();
      SetIcon();
    }
    int target = app_->targetFps;
    if (target > 0 && !capture) {
      // Frames are paced to absolute deadlines one budget apart, so a short sleep's error never
      // adds up; the kernel wakes us 0.2 ms early and the rest is waited out on the clock. A
      // frame that ran late starts the chain again from now instead of rushing to catch up.
      const std::int64_t budget = 1'000'000'000LL / target;
      const std::int64_t start = MonotonicNs();
      deadline = deadline + budget < start ? start : deadline + budget;
      SleepUntilNs(deadline - kSpinNs);
      while (MonotonicNs() < deadline) {
      }
    } else {
      deadline = 0;
    }
  }
  SavePlacement(options_.stateDir, window_, app_->fullScreen);
  return 0;
}

void Shell::RecordFrame(double pumpSeconds, double swapSeconds, double totalSeconds, double realSeconds) {
  FrameProfile p = engine_.lastProfile;
  p.input += pumpSeconds;
  p.swap = swapSeconds;
  p.total = totalSeconds;
  if (options_.profile != nullptr) options_.profile->Add(p);
  if (overlay_.Visible()) overlay_.Add(p, realSeconds);
}

}  // namespace

int RunDesktop(Engine& engine, const DesktopOptions& options, const std::function<void(Engine&)>& install,
               const std::function<bool(Engine&)>& start) {
  Shell shell(engine, options);
  if (!shell.Begin()) return 1;
  // The game is installed and its first scene built while the window and its GL context are
  // made, which is most of a start's own waiting; the shell touches nothing of the game meanwhile.
  std::future<bool> started = std::async(std::launch::async, [&] {
    install(engine);
    return start(engine);
  });
  const bool opened = shell.OpenWindow();
  const bool ready = started.get();
  if (!opened) return 1;
  if (!ready) return 2;
  shell.Opened();
  return shell.Run();
}

}  // namespace platform
