// Launches in a window, and their pictures read back.
#include "tests/common/WindowShot.h"

#include <cstdlib>

#include "platform/desktop/DesktopShell.h"
#include "platform/ui/UiCommands.h"
#include "scenes/Game.h"
#include "tests/common/ClassWideState.h"

namespace sparkbot::test {

namespace fs = std::filesystem;

// Runs the game in a real window for a set number of frames, with a fresh in-memory store for each
// shot, and returns the path of the screenshot. The brightness helper averages grey over a strip
// at the left edge of such a picture.
double EdgeBrightness(const Picture& p) {
  double sum = 0;
  int n = 0;
  // For 1280 by 720 this covers rows 240 to 479 and columns 0 to 63. A picture under 20 pixels
  // wide has no columns to sum and gives -1.
  for (int y = p.h / 3; y < 2 * p.h / 3; ++y) {
    for (int x = 0; x < p.w / 20; ++x) {
      sum += p.Grey(x, y);
      ++n;
    }
  }
  return n > 0 ? sum / n : -1.0;
}

void WindowShotTest::SetUp() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    GTEST_SKIP() << "no display";
  }
  fs::create_directories(dir);
}

void WindowShotTest::TearDown() {
  ResetClassWideState();
}

fs::path WindowShotTest::Shoot(const WindowShot& shot) {
  ResetClassWideState();  // each shot is a launch of its own
  platform::Engine engine;
  auto prefs = std::make_shared<platform::MemoryPreferenceStore>();
  if (shot.prepare) shot.prepare(*prefs);
  engine.SetPreferenceStore(prefs);
  platform::DesktopOptions options;
  options.windowed = shot.window;
  options.screenshot = dir / (shot.name + ".png");
  options.frames = shot.frames;
  options.dataDir = dir;
  int frame = 0;
  // The hook gets frame numbers counted from 0, before each frame is run.
  options.beforeFrame = [&] {
    if (shot.act) shot.act(engine, frame);
    ++frame;
  };
  // An old picture of the same name is removed, so it cannot pass for the result of this launch.
  fs::remove(*options.screenshot);
  const int rc = platform::RunDesktop(
      engine, options,
      [&](platform::Engine& e) {
        InstallGame(e, GameOptions{.headless = false});
        if (shot.install) shot.install(e);
      },
      [&](platform::Engine& e) { return e.LoadSceneNow(shot.scene); });
  EXPECT_EQ(rc, 0) << shot.name;
  return *options.screenshot;
}

void WindowShotTest::Click(platform::Engine& engine, const std::string& path) {
  platform::ClickByPath(engine, path);
}

}  // namespace sparkbot::test
