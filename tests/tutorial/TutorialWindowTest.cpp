// The help pages and the tutorial's first hint in a real window, each saved as a PNG (kept in
// the build folder for a look); the help's shade must darken the frozen arena behind it. Skips
// when there is no display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop/DesktopShell.h"
#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

// Mean brightness (0..255) of a vertical strip along the left edge, away from the page texts.
double EdgeBrightness(const fs::path& png) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return -1.0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return -1.0;
  double sum = 0;
  int n = 0;
  for (int y = s->h / 3; y < 2 * s->h / 3; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w / 20; ++x) {
      sum += (row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3.0;
      ++n;
    }
  }
  SDL_FreeSurface(s);
  return n > 0 ? sum / n : -1.0;
}

class TutorialWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    dir = fs::path(TUTORIAL_SHOT_DIR);
    fs::create_directories(dir);
  }

  // One launch on "Endless" with the given saved deaths, a new player unless `played`.
  fs::path Shoot(const std::string& name, int deaths, bool played, int frames,
                 std::function<void(platform::Engine&, int)> act) {
    PauseMenu::GameIsPaused = false;
    platform::Engine engine;
    auto prefs = std::make_shared<platform::MemoryPreferenceStore>();
    prefs->WriteInt(saved::kDeaths, deaths);
    if (played) prefs->WriteInt(saved::kHasPlayedTutorial, 1);
    engine.SetPreferenceStore(prefs);
    platform::DesktopOptions options;
    options.windowed = std::make_pair(360, 640);
    options.screenshot = dir / (name + ".png");
    options.frames = frames;
    options.dataDir = dir;
    int frame = 0;
    options.beforeFrame = [&] { act(engine, frame++); };
    fs::remove(*options.screenshot);
    const int rc = platform::RunDesktop(
        engine, options,
        [](platform::Engine& e) {
          InstallGame(e, GameOptions{.headless = false});
          e.RegisterScene("Endless", BuildWholeEndless);
        },
        [](platform::Engine& e) { return e.LoadSceneNow("Endless"); });
    EXPECT_EQ(rc, 0) << name;
    return *options.screenshot;
  }
  static void Click(platform::Engine& e, const std::string& path) {
    if (auto* o = e.FindByPath(path)) {
      if (auto* b = o->GetComponent<platform::Button>()) b->Click();
    }
  }

  fs::path dir;
};

TEST_F(TutorialWindowTest, HelpPagesShadeTheFrozenArena) {
  const fs::path run = Shoot("run", 1, true, 60, [](platform::Engine&, int) {});
  const fs::path page1 = Shoot("help1", 0, false, 60, [](platform::Engine&, int) {});
  const fs::path page2 = Shoot("help2", 0, false, 60, [](platform::Engine& e, int f) {
    if (f == 30) Click(e, "Canvas/FirstTimeScreen/Next");
  });
  // Closed at once: the ramp and the first hint's scaled second pass within the shot.
  Shoot("hint", 0, false, 150, [](platform::Engine& e, int f) {
    if (f == 2) Click(e, "Canvas/FirstTimeScreen/Close");
  });

  const double lit = EdgeBrightness(run);
  ASSERT_GT(lit, 0.0) << "no picture of the run";
  for (const fs::path& shaded : {page1, page2}) {
    const double b = EdgeBrightness(shaded);
    ASSERT_GE(b, 0.0) << shaded;
    EXPECT_LT(b, lit * 0.6) << shaded << " is not shaded";
  }
}

}  // namespace
}  // namespace sparkbot::test
