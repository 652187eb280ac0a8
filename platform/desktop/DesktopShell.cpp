// The SDL2 desktop shell: the window and its GL context, the desktop's screen and application,
// the blocking frame loop with its pacing, full screen, screenshots, the frame-time overlay and
// the window's place. The frame itself and the events are the shared shell's (platform/shell).
#include "platform/desktop/DesktopShell.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "platform/desktop/DriverPreload.h"
#include "platform/desktop/FramePacing.h"
#include "platform/desktop/FrameTimeOverlay.h"
#include "platform/desktop/SoundLibraryLog.h"
#include "platform/desktop/WindowManager.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshots.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/shell/FrameStep.h"
#include "platform/shell/ShellEvents.h"
#include "platform/shell/ShellScreen.h"
#include "platform/shell/View.h"

namespace platform {

namespace {

// --- the screen and the application as the game sees them on a desktop ---

class DesktopScreen : public ShellScreen {
 public:
  DesktopScreen() {
    width = kDefaultWindowWidth;
    height = kDefaultWindowHeight;
  }
  // The window is open: what the game asked while it was being installed takes effect (the video
  // system is not to be called from the installing thread while the window is made).
  void Open() {
    open_ = true;
    if (asked_) Apply();
  }

 private:
  void SleepTimeoutChanged() override {
    asked_ = true;
    if (open_) Apply();
  }
  void Apply() {
    if (GetSleepTimeout() == SleepTimeout::NeverSleep) {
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
  bool VSync() const override { return vsync; }
  void SetVSync(bool on) override {
    if (on == vsync) return;
    vsync = on;
    vsyncChanged = true;
  }
  bool vsync = false;
  bool vsyncChanged = true;  // the context takes the choice once it is there
  void OpenURL(const std::string& url) override {
    if (!OpensOutsideTheGame(url) || SDL_OpenURL(url.c_str()) != 0)
      log_.Write("could not open the address " + url);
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

// --- the shell ---

class Shell {
 public:
  Shell(Engine& engine, const DesktopOptions& options)
      : engine_(engine), options_(options), events_(engine), step_(engine, events_) {}
  ~Shell();
  // Starts the video system and makes what the game is installed on: the backend (not started
  // yet), the screen and the application.
  bool Begin();
  // Opens the window and its GL context and starts the backend on it. Touches nothing the game
  // uses, so that the game can be installed meanwhile on another thread.
  bool OpenWindow();
  // The window is open and the game installed: the screen takes the window's real size.
  void Opened();
  int Run();

 private:
  void DecodeIcon();
  void SetIconWhenDecoded();
  void Layout();
  void HandleWindow(const SDL_WindowEvent& e);
  void HandleShellKey(const SDL_KeyboardEvent& e);
  void ApplyFullScreen(bool on);
  void LayoutIfResized();
  void TakeScreenshot();
  // Whether the frame stands still: minimised or hidden, unless asked to run in the background
  // or capturing.
  bool Held() const;
  // The window lost the focus, was minimised or hidden: the game hears of it.
  void TurnedAway();
  Placement CurrentPlacement() const;
  // The window's inner corner moved on to the kept one, once the window manager has placed it.
  void SettleCorner();
  // The next frame draws its picture even if nothing in it changed.
  void Redraw();
  // The display's refresh rate in Hz; 0 when it gives none.
  int DisplayRefresh() const;

  Engine& engine_;
  DesktopOptions options_;
  Placement place_;
  // The window's place to come back to from full screen.
  Placement windowed_;
  // Whether the window covers the display now, and whether a window manager made it so.
  bool windowFull_ = false;
  bool managed_ = true;
  CornerSettler settler_;
  Uint32 askedAt_ = 0;  // when the window was last asked to move
  // The sizes the last layout was made for; a change the window system did not announce is
  // caught at the next frame.
  int laidDrawW_ = -1, laidDrawH_ = -1, laidWinW_ = -1, laidWinH_ = -1;
  std::future<std::pair<SDL_Surface*, std::string>> icon_;  // the icon being decoded, or why not
  DriverPreload driver_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlRenderBackend* backend_ = nullptr;
  std::shared_ptr<DesktopScreen> screen_;
  std::shared_ptr<DesktopApplication> app_;
  ShellEvents events_;
  FrameStep step_;
  FramePacer pacer_;
  bool minimized_ = false;
  bool hidden_ = false;
  bool quit_ = false;
  FrameTimeOverlay overlay_;
  bool overlayAdded_ = false;
  // F12 asks for a screenshot of the next frame, drawn without the note of an earlier one.
  bool screenshotWanted_ = false;
  ScreenshotNote screenshotNote_{engine_};
};

Shell::~Shell() {
  ForgetSoundLog();
  if (icon_.valid()) {
    if (SDL_Surface* icon = icon_.get().first) SDL_FreeSurface(icon);
  }
  if (overlayAdded_) {
    if (auto* render = engine_.Service<RenderSystem>()) render->RemoveOverlay(&overlay_);
  }
  if (auto* render = engine_.Service<RenderSystem>()) render->RemoveOverlay(&screenshotNote_);
  events_.CloseDevices();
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
  // The events first: they start the desktop bus, which may start a helper process. The video
  // system then connects to the display, which loads no library, while the GL driver's
  // libraries are opened beside it.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "sparkbot: cannot start the window system: %s\n", SDL_GetError());
    return false;
  }
  QuietSoundLibraries(engine_.log);
  // The pictures and glyphs the last start's first frame drew are read while the window opens.
  // (Not sooner: the desktop bus may have started a helper process, and a copy of a process that
  // is busy filling its memory is slow to make.) Their threads start before the driver's
  // libraries are opened, which a new thread would wait for. No cache folder (a test's shell):
  // nothing is kept, rather than folders wherever the program was started.
  std::shared_ptr<GlCacheWarmUp> warmUp;
  if (!options_.cacheDir.empty())
    warmUp = WarmUpGlCaches(options_.cacheDir / "sprites", options_.cacheDir / "glyphs");
  if (!options_.cacheDir.empty()) driver_.Start(options_.cacheDir / "gl-libraries");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sparkbot: cannot start the window system: %s\n", SDL_GetError());
    return false;
  }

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
  managed_ = UnderWindowManager(window_);
  windowFull_ = place_.fullscreen;
  windowed_ = place_;
  windowed_.fullscreen = false;
  if (!place_.fullscreen) settler_.Start({place_.x, place_.y}, {place_.x, place_.y});
  askedAt_ = SDL_GetTicks();
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    std::fprintf(stderr, "sparkbot: cannot make an OpenGL ES 3.0 context: %s\n", SDL_GetError());
    return false;
  }
  // The loop paces itself to the game's target frame rate, unless the player chose the display's.
  SDL_GL_SetSwapInterval(0);

  int drawW = 0, drawH = 0;
  SDL_GL_GetDrawableSize(window_, &drawW, &drawH);
  if (!backend_->Start(window_, drawW, drawH)) {
    std::fprintf(stderr, "sparkbot: the OpenGL ES 3.0 renderer could not start (see the log)\n");
    return false;
  }
  driver_.Finish();
  return true;
}

// The icon is decoded once the first frame is shown, and handed to the window system at the
// first frame after that finds it ready: it is a quarter of a megabyte decoded and sent to the
// display, and nothing of the first frame needs it.
void Shell::DecodeIcon() {
  if (options_.iconFile.empty()) return;
  icon_ = std::async(std::launch::async, [file = options_.iconFile] {
    SDL_Surface* icon = IMG_Load(file.string().c_str());
    return std::pair<SDL_Surface*, std::string>(icon, icon == nullptr ? IMG_GetError() : "");
  });
}

void Shell::SetIconWhenDecoded() {
  if (!icon_.valid() || icon_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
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
  events_.hooks = {
      .quit = [this] { quit_ = true; },
      .window = [this](const SDL_WindowEvent& e) { HandleWindow(e); },
      .keyDown = [this](const SDL_KeyboardEvent& e) { HandleShellKey(e); },
  };
  Layout();
}

void Shell::Layout() {
  int drawW = 0, drawH = 0, winW = 0, winH = 0;
  SDL_GL_GetDrawableSize(window_, &drawW, &drawH);
  SDL_GetWindowSize(window_, &winW, &winH);
  laidDrawW_ = drawW;
  laidDrawH_ = drawH;
  laidWinW_ = winW;
  laidWinH_ = winH;
  const WindowView view = WindowView::Of(drawW, drawH, winW, winH);
  const float vw = view.viewport.width, vh = view.viewport.height;
  backend_->Resize(drawW, drawH);
  backend_->SetViewport(view.viewport);
  screen_->width = static_cast<int>(vw);
  screen_->height = static_cast<int>(vh);
  overlay_.SetArea({vw, vh});
  events_.SetView(view);
}

void Shell::LayoutIfResized() {
  int drawW = 0, drawH = 0, winW = 0, winH = 0;
  SDL_GL_GetDrawableSize(window_, &drawW, &drawH);
  SDL_GetWindowSize(window_, &winW, &winH);
  if (drawW != laidDrawW_ || drawH != laidDrawH_ || winW != laidWinW_ || winH != laidWinH_) Layout();
}

// Full screen under a window manager is the window system's; without one, asking for it changes
// only what SDL believes (the picture would be drawn for the display into the window, cropped,
// with clicks mapped for the display), so the shell covers the display with the window itself.
// Back from full screen, the window takes its windowed size and place again either way.
void Shell::ApplyFullScreen(bool on) {
  app_->fullScreen = on;
  app_->fullScreenChanged = false;
  if (on != windowFull_) {
    if (on) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_Rect bounds{0, 0, 0, 0};
      if (managed_) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      } else if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
      }
    } else {
      if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      settler_.Start({windowed_.x, windowed_.y}, {windowed_.x, windowed_.y});
      askedAt_ = SDL_GetTicks();
    }
    windowFull_ = on;
  }
  Layout();
}

void Shell::SettleCorner() {
  // The window manager places a window a little after it is asked to.
  if (!settler_.Active() || windowFull_ || SDL_GetTicks() - askedAt_ < 100) return;
  SDL_Point now{0, 0};
  SDL_GetWindowPosition(window_, &now.x, &now.y);
  if (const std::optional<SDL_Point> next = settler_.Next(now)) {
    SDL_SetWindowPosition(window_, next->x, next->y);
    askedAt_ = SDL_GetTicks();
  }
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

// The desktop's own keys: F11 or Alt+Enter for full screen, F3 for the frame times, F12 for a
// screenshot of the next frame.
void Shell::HandleShellKey(const SDL_KeyboardEvent& e) {
  const SDL_Scancode key = e.keysym.scancode;
  const bool alt = (e.keysym.mod & KMOD_ALT) != 0;
  if (key == SDL_SCANCODE_F11 || (alt && key == SDL_SCANCODE_RETURN)) ApplyFullScreen(!app_->fullScreen);
  if (key == SDL_SCANCODE_F3) overlay_.SetVisible(!overlay_.Visible());
  if (key == SDL_SCANCODE_F12) {
    screenshotWanted_ = true;
    screenshotNote_.SetHidden(true);
  }
}

void Shell::HandleWindow(const SDL_WindowEvent& e) {
  // Whatever the window system did to the window, the next frame draws the picture again, even
  // when nothing in it changed: what is on screen may be gone.
  if (e.event != SDL_WINDOWEVENT_CLOSE) Redraw();
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      Layout();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      TurnedAway();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      TurnedAway();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      Layout();
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      hidden_ = true;
      TurnedAway();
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

void Shell::Redraw() {
  if (auto* render = engine_.Service<RenderSystem>()) render->RedrawNextFrame();
}

int Shell::DisplayRefresh() const {
  SDL_DisplayMode mode{};
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : -1;
  return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

// A run in play pauses when the player turns away, so that the window comes back to its pause
// panel. A game asked to run in the background (an autoplayer, a bench, a capture) plays on.
void Shell::TurnedAway() {
  if (options_.runInBackground || options_.screenshot.has_value()) return;
  app_->focusLost.Raise();
}

bool Shell::Held() const {
  return (minimized_ || hidden_) && !options_.runInBackground && !options_.screenshot.has_value();
}

// In full screen, the windowed place to come back to: the screen's size is never kept as the
// window's.
Placement Shell::CurrentPlacement() const {
  Placement p = windowed_;
  p.fullscreen = app_->fullScreen;
  if (!p.fullscreen && !windowFull_) {
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.w, &p.h);
  }
  return p;
}

int Shell::Run() {
  if (InputSystem* input = engine_.Service<InputSystem>()) {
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

  const bool capture = options_.screenshot.has_value();
  // A capture steps at the game's own rate, so the picture is the same however slow the machine
  // draws; its last frame is read back before it is shown.
  if (capture) step_.clock.fixedStep = 1.0 / 120.0;
  // A frame that would draw the picture on screen again is not drawn nor shown (a capture draws
  // every frame: its picture is read back).
  RenderSystem* render = engine_.Service<RenderSystem>();
  if (render != nullptr) render->SetSkipUnchanged(!capture);
  const auto lastShot = [&] { return capture && step_.FramesShown() >= options_.frames; };
  bool shotOk = true;
  step_.hooks = {
      .afterEvents =
          [this] {
            if (app_->fullScreenChanged) ApplyFullScreen(app_->fullScreen);
            // A screenshot reads this frame's picture back: it is drawn whatever it holds.
            if (screenshotWanted_) Redraw();
            LayoutIfResized();
            if (app_->vsyncChanged) {
              // In step with the display, the swap waits and the pacing has no target of its own.
              SDL_GL_SetSwapInterval(app_->vsync ? 1 : 0);
              app_->vsyncChanged = false;
            }
            return !Held();
          },
      .beforeFrame = options_.beforeFrame,
      .profiling = [this] { return options_.profile != nullptr || overlay_.Visible(); },
      .readBack =
          [&] {
            if (screenshotWanted_) TakeScreenshot();
            if (lastShot()) shotOk = backend_->SaveScreenshot(*options_.screenshot);
          },
      .present =
          [this, render] {
            if (render == nullptr || render->LastFrameDrawn()) SDL_GL_SwapWindow(window_);
          },
      .profiled =
          [this](const FrameProfile& p, double realSeconds) {
            if (options_.profile != nullptr) options_.profile->Add(p);
            if (overlay_.Visible()) overlay_.Add(p, realSeconds);
          },
  };
  step_.clock.Restart();

  while (!quit_ && !app_->quit) {
    if (step_.Run() == FrameOutcome::Held) {
      // A phone app in the background stands still; so does the game while nobody can see it.
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    if (lastShot()) {
      if (!shotOk)
        std::fprintf(stderr, "sparkbot: could not write the screenshot %s\n", options_.screenshot->c_str());
      return shotOk ? 0 : 1;
    }
    if (step_.FramesShown() == 1) {
      events_.OpenDevices(options_.dataDir / "gamecontrollerdb.txt");
      DecodeIcon();
    }
    SetIconWhenDecoded();
    SettleCorner();
    const bool worldChanged = render == nullptr || render->LastWorldChanged();
    pacer_.Pace(capture ? 0 : PaceRate(app_->targetFps, worldChanged, DisplayRefresh()));
  }
  SavePlacement(options_.stateDir, CurrentPlacement());
  return 0;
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
