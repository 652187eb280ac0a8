// The main menu's pages in a real window, each saved as a PNG (kept in the build folder for a
// look) and checked on its pixels: every page looks different from the home page and from the
// others. Skips when there is no display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/DesktopShell.h"
#include "platform/ui/UiCommands.h"
#include "saved/Keys.h"
#include "scenes/Game.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

// The picture as grey levels, or empty when it cannot be read.
std::vector<double> Grey(const fs::path& png, int& w, int& h) {
  std::vector<double> out;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return out;
  w = s->w;
  h = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) out.push_back((row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3.0);
  }
  SDL_FreeSurface(s);
  return out;
}

double MeanDifference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size() || a.empty()) return -1.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

class MenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    dir = fs::path(MENU_SHOT_DIR);
    fs::create_directories(dir);
  }

  // Runs the game in a window on the main menu, clicking the paths at frame 20 one per frame,
  // and saves frame 60.
  fs::path Shoot(const std::string& name, const std::vector<std::string>& clicks) {
    platform::Engine engine;
    auto prefs = std::make_shared<platform::MemoryPreferenceStore>();
    prefs->WriteFloat(saved::kPlaytime, 5400.0f);
    prefs->WriteInt(saved::kTotalJumps, 321);
    prefs->WriteInt(saved::kDeaths, 12);
    prefs->WriteInt(saved::kTotalMoney, 480);
    engine.SetPreferenceStore(prefs);
    platform::DesktopOptions options;
    options.windowed = std::make_pair(360, 640);
    options.screenshot = dir / (name + ".png");
    options.frames = 60;
    options.dataDir = dir;
    int frame = 0;
    options.beforeFrame = [&] {
      const int i = frame++ - 20;
      if (i >= 0 && i < static_cast<int>(clicks.size())) {
        auto r = platform::ClickByPath(engine, clicks[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
      }
    };
    fs::remove(*options.screenshot);
    const int rc = platform::RunDesktop(
        engine, options, [](platform::Engine& e) { InstallGame(e, GameOptions{.headless = false}); },
        [](platform::Engine& e) { return e.LoadSceneNow(kFirstScene); });
    EXPECT_EQ(rc, 0) << name;
    return *options.screenshot;
  }

  fs::path dir;
};

TEST_F(MenuWindowTest, EveryPageLooksItsOwn) {
  const std::map<std::string, std::vector<std::string>> pages = {
      {"home", {}},
      {"endless", {"Canvas/MainMenuScreen/Endless"}},
      {"settings", {"Canvas/MainMenuScreen/Settings"}},
      {"controls", {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls"}},
      {"reset", {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Reset"}},
      {"statistics", {"Canvas/MainMenuScreen/Statistics"}},
      {"credits", {"Canvas/MainMenuScreen/Credits"}},
      {"shop", {"Canvas/MainMenuScreen/Shop"}},
  };
  std::map<std::string, std::vector<double>> shots;
  int w = 0, h = 0;
  for (const auto& [name, clicks] : pages) {
    shots[name] = Grey(Shoot(name, clicks), w, h);
    ASSERT_FALSE(shots[name].empty()) << "no picture of " << name;
  }
  for (const auto& [a, pa] : shots) {
    for (const auto& [b, pb] : shots) {
      if (a < b) {
        EXPECT_GT(MeanDifference(pa, pb), 2.0) << a << " and " << b << " look alike";
      }
    }
  }
}

}  // namespace
}  // namespace sparkbot::test
