// F12 in a real window: two shots a few milliseconds apart land in two files, neither shows the
// note, and the frames after a shot do. Skips when there is no display (run under xvfb-run).
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/render/Camera.h"
#include "tests/common/Picture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using sparkbot::test::Picture;
using sparkbot::test::ReadPicture;

void PressF12() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    e.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&e);
  }
}

// Pixels of the bottom fifth (where the note sits) far from the plain grey of the world.
int OffGrey(const Picture& p) {
  int n = 0;
  for (int y = p.h * 4 / 5; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) n += std::abs(p.Grey(x, y) - 77.0) > 30.0 ? 1 : 0;
  }
  return n;
}

TEST(ScreenshotWindowTest, F12ShotsHaveNamesOfTheirOwnAndLeaveTheNoteOut) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    GTEST_SKIP() << "no display";
  const fs::path dir = fs::path(::testing::TempDir()) / ("screenshot-window-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  Engine engine;
  DesktopOptions options;
  options.windowed = std::make_pair(360, 640);
  options.screenshot = dir / "after.png";  // a later frame, with the note on it
  options.frames = 60;
  options.dataDir = dir;
  int frame = 0;
  options.beforeFrame = [&] {
    // Pushed now, seen by the next frame's events: shots after frames 11 and 13, 17 ms apart.
    if (frame == 10 || frame == 12) PressF12();
    ++frame;
  };
  const int rc = RunDesktop(
      engine, options,
      [](Engine& e) {
        GameObject* cam = e.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = {0.3f, 0.3f, 0.3f, 1};
      },
      [](Engine&) { return true; });
  if (rc == 1) GTEST_SKIP() << "no GL ES 3 window";
  ASSERT_EQ(rc, 0);

  std::vector<fs::path> shots;
  for (const auto& f : fs::directory_iterator(dir / "screenshots")) shots.push_back(f.path());
  ASSERT_EQ(shots.size(), 2u) << "two presses, two files";
  for (const fs::path& shot : shots) {
    EXPECT_EQ(shot.filename().string().rfind("sparkbot-", 0), 0u) << shot;
    const Picture p = ReadPicture(shot);
    ASSERT_FALSE(p.Empty()) << shot;
    EXPECT_EQ(OffGrey(p), 0) << shot << " has the note in it";
  }
  const Picture after = ReadPicture(*options.screenshot);
  ASSERT_FALSE(after.Empty());
  EXPECT_GT(OffGrey(after), 500) << "no note on screen after the shot";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
