// The run's menus in a real window: a run, the pause panel, the settings page and the death
// screen, each saved as a PNG (kept in the build folder for a look) and checked on its pixels:
// the pause and death shades darken the arena around their panels. Skips when there is no
// display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop/DesktopShell.h"
#include "platform/services/LocalAdService.h"
#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

// Mean brightness (0..255) of a vertical strip along the left edge, where no panel reaches.
double EdgeBrightness(const fs::path& png) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return -1.0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return -1.0;
  double sum = 0;
  int n = 0;
  const int x1 = s->w / 20;
  for (int y = s->h / 3; y < 2 * s->h / 3; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < x1; ++x) {
      sum += (row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3.0;
      ++n;
    }
  }
  SDL_FreeSurface(s);
  return n > 0 ? sum / n : -1.0;
}

class PauseWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    dir = fs::path(PAUSE_SHOT_DIR);
    fs::create_directories(dir);
    PauseMenu::GameIsPaused = false;
  }
  void TearDown() override { PauseMenu::GameIsPaused = false; }

  // Runs the game in a window on "Endless" for `frames` frames, calling `act` before each
  // frame with its number, and saves the last one.
  fs::path Shoot(const std::string& name, int frames, std::function<void(platform::Engine&, int)> act) {
    PauseMenu::GameIsPaused = false;  // each shot is a launch of its own
    platform::Engine engine;
    auto prefs = std::make_shared<platform::MemoryPreferenceStore>();
    prefs->WriteInt(saved::kHasPlayedTutorial, 1);
    prefs->WriteFloat(saved::kHighScore, 42.0f);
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

  static void Press(platform::Engine& e, const char* verb) {
    e.Service<platform::InputSystem>()->RunCommand(verb, {"<Keyboard>/escape"});
  }
  static void Click(platform::Engine& e, const std::string& path) {
    if (auto* o = e.FindByPath(path)) {
      if (auto* b = o->GetComponent<platform::Button>()) b->Click();
    }
  }

  fs::path dir;
};

TEST_F(PauseWindowTest, PanelsShadeTheArena) {
  const fs::path run = Shoot("run", 90, [](platform::Engine& e, int f) {
    if (f == 1) {
      if (auto* m = e.FindObjectOfType<GameManager>()) m->AddScore(7);
    }
  });
  const fs::path paused = Shoot("paused", 120, [](platform::Engine& e, int f) {
    if (f == 30) Press(e, "press");
    if (f == 32) Press(e, "release");
  });
  const fs::path settings = Shoot("settings", 120, [](platform::Engine& e, int f) {
    if (f == 30) Press(e, "press");
    if (f == 32) Press(e, "release");
    if (f == 80) Click(e, "Canvas/PausePanel/Settings");
  });
  const fs::path death = Shoot("death", 150, [](platform::Engine& e, int f) {
    if (f == 1) {
      if (auto* m = e.FindObjectOfType<GameManager>()) m->AddScore(57);
    }
    if (f == 30) {
      if (auto* m = e.FindObjectOfType<GameManager>()) {
        for (int i = 0; i < 3; ++i) {
          m->invicibilityFrame = false;
          m->HealthSystem().TakeDamage(1);
        }
      }
    }
  });

  const double lit = EdgeBrightness(run);
  ASSERT_GT(lit, 0.0) << "no picture of the run";
  for (const fs::path& shaded : {paused, settings, death}) {
    const double b = EdgeBrightness(shaded);
    ASSERT_GE(b, 0.0) << shaded;
    EXPECT_LT(b, lit * 0.6) << shaded << " is not shaded";
  }
  // The settings page stands over the pause's shade, not over a running game.
  EXPECT_NEAR(EdgeBrightness(settings), EdgeBrightness(paused), 3.0);
}

// The rewarded advert over the death screen, and the death screen after its reward. A capture
// steps 1/120 s a frame: the run ends at frame 30 and the advert loads 0.6 s later. To keep the
// test short the second shot moves the real clock on a tenth of a second a frame while the
// advert plays, closes it as soon as it has been watched, and is taken a second after that.
TEST_F(PauseWindowTest, TheAdvertCoversTheDeathScreenAndItsRewardShows) {
  auto endRun = [](platform::Engine& e, int f) {
    if (f == 1) {
      if (auto* m = e.FindObjectOfType<GameManager>()) m->AddScore(25);
    }
    if (f == 30) {
      if (auto* m = e.FindObjectOfType<GameManager>()) {
        for (int i = 0; i < 3; ++i) {
          m->invicibilityFrame = false;
          m->HealthSystem().TakeDamage(1);
        }
      }
    }
  };
  auto watch = [](platform::Engine& e) {
    platform::GameObject* b = e.FindByPath("Canvas/DeathScreen/Panel/WatchAd");
    if (b != nullptr && b->ActiveInHierarchy()) Click(e, "Canvas/DeathScreen/Panel/WatchAd");
  };
  const fs::path death = Shoot("death-before-advert", 150, endRun);
  const fs::path advert = Shoot("advert", 200, [&](platform::Engine& e, int f) {
    endRun(e, f);
    watch(e);
  });
  std::string sentence, counter;
  double closedAt = -1.0;
  const fs::path rewarded = Shoot("death-after-reward", 330, [&](platform::Engine& e, int f) {
    endRun(e, f);
    watch(e);
    auto* ads = e.Service<platform::LocalAdService>();
    if (ads != nullptr && ads->IsShowing()) {
      if (ads->Showing()->Finished()) {
        Click(e, "Advert/Skip");
        closedAt = e.time.unscaledTime;
      } else {
        e.time.unscaledTime += 0.1;
      }
    }
    if (closedAt >= 0.0) {
      if (auto* t = e.FindByPath("Canvas/DeathScreen/Panel/Result"))
        sentence = t->GetComponent<platform::Text>()->text;
      if (auto* t = e.FindByPath("Canvas/DeathScreen/Panel/Coins"))
        counter = t->GetComponent<platform::Text>()->text;
    }
  });
  EXPECT_EQ(sentence, "You got 25 points and 4 coins!");
  EXPECT_EQ(counter, "4");
  EXPECT_GT(closedAt, 0.0);

  const double shaded = EdgeBrightness(death);
  ASSERT_GT(shaded, 0.0);
  const double covered = EdgeBrightness(advert);
  ASSERT_GE(covered, 0.0);
  EXPECT_LT(covered, shaded * 0.7) << "the advert does not cover the death screen";
  EXPECT_NEAR(EdgeBrightness(rewarded), shaded, 6.0) << "the advert is still up";
}

}  // namespace
}  // namespace sparkbot::test
