// The desktop's own keys in a real window: F11 and Alt+Enter switch full screen (and back), Enter
// alone does not; F3 shows the frame times over the game. The keys are pushed as the player's
// would be, seen by the next frame's events. Skips when there is no display (run under xvfb-run).
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/render/Camera.h"
#include "tests/common/Picture.h"
#include "tests/desktop/RealWindowSize.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using sparkbot::test::Picture;
using sparkbot::test::ReadPicture;

struct Press {
  SDL_Scancode key;
  Uint16 mod = KMOD_NONE;
};

void Push(const Press& p) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = p.key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(p.key);
    e.key.keysym.mod = p.mod;
    SDL_PushEvent(&e);
  }
}

// Pixels of the top-left corner (where the frame times are drawn) far from the world's plain grey.
int OffGreyTopLeft(const Picture& p) {
  int n = 0;
  for (int y = 0; y < p.h / 5; ++y) {
    for (int x = 0; x < p.w / 2; ++x) n += std::abs(p.Grey(x, y) - 77.0) > 30.0 ? 1 : 0;
  }
  return n;
}

class ShellKeysWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
      GTEST_SKIP() << "no display";
    dir = fs::path(::testing::TempDir()) / ("shell-keys-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A 360 x 640 window of plain grey; `presses` pushed after frames 5, 10, ...; frame 30 saved.
  // False when no GL ES 3 window can be made here.
  bool Launch(const std::vector<Press>& presses) {
    engine.reset();  // the last launch's engine goes before the next is made (one runs at a time)
    engine = std::make_unique<Engine>();
    DesktopOptions options;
    options.windowed = std::make_pair(360, 640);
    options.screenshot = dir / "shot.png";
    options.frames = 30;
    options.dataDir = options.stateDir = dir;
    int frame = 0;
    options.beforeFrame = [&] {
      ++frame;
      if (frame % 5 == 0 && frame / 5 <= static_cast<int>(presses.size())) Push(presses[frame / 5 - 1]);
      if (frame == options.frames) real = test::RealWindowSize(SDL_GL_GetCurrentWindow());
    };
    const int rc = RunDesktop(
        *engine, options,
        [](Engine& e) {
          GameObject* cam = e.CreateObject("Main Camera");
          cam->tag = "MainCamera";
          cam->AddComponent<Camera>()->backgroundColor = {0.3f, 0.3f, 0.3f, 1};
        },
        [](Engine&) { return true; });
    if (rc == 1) return false;
    EXPECT_EQ(rc, 0);
    shot = ReadPicture(*options.screenshot);
    return true;
  }

  fs::path dir;
  std::unique_ptr<Engine> engine;
  Picture shot;
  SDL_Point real{0, 0};  // the window's size on the X server at the saved frame
};

TEST_F(ShellKeysWindowTest, F11AndAltEnterSwitchFullScreenAndEnterAloneDoesNot) {
  struct Case {
    const char* what;
    std::vector<Press> presses;
    bool fullScreen;
    bool windowSized;  // the picture is still the 360 x 640 window's
  };
  // The test's display has no window manager: full screen is the shell's own there, and the
  // picture must be the window's as the X server has it (else it is cropped and clicks miss).
  const Case cases[] = {
      {"F11", {{SDL_SCANCODE_F11}}, true, false},
      {"Alt+Enter", {{SDL_SCANCODE_RETURN, KMOD_LALT}}, true, false},
      {"F11, then Alt+Enter back", {{SDL_SCANCODE_F11}, {SDL_SCANCODE_RETURN, KMOD_RALT}}, false, true},
      {"F11 twice", {{SDL_SCANCODE_F11}, {SDL_SCANCODE_F11}}, false, true},
      {"Enter alone", {{SDL_SCANCODE_RETURN}}, false, true},
  };
  for (const Case& c : cases) {
    if (!Launch(c.presses)) GTEST_SKIP() << "no GL ES 3 window";
    EXPECT_EQ(engine->application().FullScreen(), c.fullScreen) << c.what;
    ASSERT_FALSE(shot.Empty()) << c.what;
    if (c.fullScreen) {
      EXPECT_GT(shot.w, 360) << c.what << ": the picture is the screen's";
    }
    if (real.x >= 0) {
      EXPECT_EQ(shot.w, real.x) << c.what << ": the picture is the window's";
      EXPECT_EQ(shot.h, real.y) << c.what << ": the picture is the window's";
    }
    if (c.windowSized) {
      EXPECT_EQ(shot.w, 360) << c.what;
      EXPECT_EQ(shot.h, 640) << c.what;
    }
  }
}

// Full screen and back before the player quits: the window's own size and corner are kept, never
// the screen's size. (Run under a window manager, this also sees the corner come back where it
// was: some managers put a window back by its frame's corner, off by the decorations.)
TEST_F(ShellKeysWindowTest, FullScreenAndBackKeepsTheWindowedSize) {
  for (const bool back : {true, false}) {
    engine.reset();
    engine = std::make_unique<Engine>();
    fs::remove(dir / "window.json");
    DesktopOptions options;
    options.windowed = std::make_pair(360, 640);
    options.dataDir = options.stateDir = dir;
    int frame = 0;
    SDL_Point corner{0, 0};
    options.beforeFrame = [&] {
      ++frame;
      if (frame == 4) SDL_GetWindowPosition(SDL_GL_GetCurrentWindow(), &corner.x, &corner.y);
      if (frame == 5 || (back && frame == 10)) Push({SDL_SCANCODE_F11});
      if (frame == 60) engine->application().Quit();
    };
    const int rc = RunDesktop(
        *engine, options, [](Engine&) {}, [](Engine&) { return true; });
    if (rc == 1) GTEST_SKIP() << "no GL ES 3 window";
    ASSERT_EQ(rc, 0);
    std::ifstream in(dir / "window.json");
    const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(saved.is_object()) << back;
    EXPECT_EQ(saved.value("w", 0), 360) << saved.dump();
    EXPECT_EQ(saved.value("h", 0), 640) << saved.dump();
    EXPECT_EQ(saved.value("x", 0), corner.x) << saved.dump();
    EXPECT_EQ(saved.value("y", 0), corner.y) << saved.dump();
    EXPECT_EQ(saved.value("fullscreen", back), !back) << saved.dump();
  }
}

TEST_F(ShellKeysWindowTest, F3ShowsTheFrameTimesOverTheGame) {
  if (!Launch({})) GTEST_SKIP() << "no GL ES 3 window";
  EXPECT_EQ(OffGreyTopLeft(shot), 0) << "nothing over the grey without F3";
  ASSERT_TRUE(Launch({{SDL_SCANCODE_F3}}));
  EXPECT_GT(OffGreyTopLeft(shot), 200) << "the frame times in the top-left corner";
}

// The window losing the focus, minimised or hidden tells the game (a run pauses on it); a game
// asked to run in the background hears nothing. (Other tests' windows on the same display may
// take the focus too, so a told game is told at least once.)
TEST_F(ShellKeysWindowTest, TurningAwayFromTheWindowTellsTheGame) {
  struct Case {
    const char* what;
    std::vector<Uint8> events;
    bool runInBackground;
    int told;
  };
  const Case cases[] = {
      {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST}, false, 1},
      {"minimised, then restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, false, 1},
      {"hidden, then shown", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, false, 1},
      {"focus lost, running in the background", {SDL_WINDOWEVENT_FOCUS_LOST}, true, 0},
  };
  for (const Case& c : cases) {
    engine.reset();
    engine = std::make_unique<Engine>();
    DesktopOptions options;
    options.windowed = std::make_pair(360, 640);
    options.runInBackground = c.runInBackground;
    options.dataDir = options.stateDir = dir;
    int frame = 0;
    int told = 0;
    options.beforeFrame = [&] {
      ++frame;
      if (frame == 1) engine->application().focusLost.Subscribe([&] { ++told; });
      if (frame == 5) {
        for (Uint8 ev : c.events) {
          SDL_Event e{};
          e.type = SDL_WINDOWEVENT;
          e.window.event = ev;
          e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
          SDL_PushEvent(&e);
        }
      }
      if (frame == 10) engine->application().Quit();
    };
    const int rc = RunDesktop(
        *engine, options, [](Engine&) {}, [](Engine&) { return true; });
    if (rc == 1) GTEST_SKIP() << "no GL ES 3 window";
    EXPECT_EQ(rc, 0) << c.what;
    if (c.told == 0) {
      EXPECT_EQ(told, 0) << c.what;
    } else {
      EXPECT_GE(told, c.told) << c.what;
    }
  }
}

}  // namespace
}  // namespace platform
