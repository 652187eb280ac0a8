// The effects drawn in a real window: the run at normal speed, at the slow-motion floor of 0.65
// and under the rainbow's turned hue, each saved as a PNG (kept in the build folder for a look)
// and compared on its pixels. Skips when there is no display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/StrangeBattery.h"
#include "platform/desktop/DesktopShell.h"
#include "tests/fx/FxFixture.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;
namespace fo = Scripts::FallingObjects;

struct Picture {
  int w = 0, h = 0;
  std::vector<Uint8> rgba;
  const Uint8* At(int x, int y) const { return &rgba[4 * (static_cast<std::size_t>(y) * w + x)]; }
};

Picture Read(const fs::path& png) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return p;
  p.w = s->w;
  p.h = s->h;
  p.rgba.resize(static_cast<std::size_t>(p.w) * p.h * 4);
  for (int y = 0; y < p.h; ++y) {
    std::memcpy(&p.rgba[static_cast<std::size_t>(y) * p.w * 4],
                static_cast<const Uint8*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(p.w) * 4);
  }
  SDL_FreeSurface(s);
  return p;
}

// The share of the world's pixels, below the in-run lines, that differ by more than 24 in some
// channel between two pictures.
double ChangedShare(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h || a.w == 0) return -1;
  int changed = 0, n = 0;
  for (int y = a.h / 5; y < a.h * 9 / 10; ++y) {
    for (int x = 0; x < a.w; ++x) {
      int most = 0;
      for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(int(a.At(x, y)[k]) - int(b.At(x, y)[k])));
      changed += most > 24 ? 1 : 0;
      ++n;
    }
  }
  return static_cast<double>(changed) / n;
}

class FxWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    dir = fs::path(FX_SHOT_DIR);
    fs::create_directories(dir);
  }
  void TearDown() override { PauseMenu::GameIsPaused = false; }

  // Runs "Endless" in a window with nothing falling for `frames` frames, calling `act` before
  // each frame with its number, and reads the last one back.
  Picture Shoot(const std::string& name, int frames, std::function<void(platform::Engine&, int)> act) {
    PauseMenu::GameIsPaused = false;
    platform::Engine engine;
    auto prefs = std::make_shared<platform::MemoryPreferenceStore>();
    prefs->WriteInt(saved::kHasPlayedTutorial, 1);
    engine.SetPreferenceStore(prefs);
    platform::DesktopOptions options;
    options.windowed = std::make_pair(360, 640);
    options.screenshot = dir / (name + ".png");
    options.frames = frames;
    options.dataDir = dir;
    int frame = 0;
    options.beforeFrame = [&] {
      if (frame == 0) {
        if (auto* spawner = engine.FindObjectOfType<fo::FoodSpawner>()) spawner->gameObject->SetActive(false);
      }
      act(engine, frame++);
    };
    fs::remove(*options.screenshot);
    const int rc = platform::RunDesktop(
        engine, options,
        [](platform::Engine& e) {
          InstallGame(e, GameOptions{.headless = false});
          e.RegisterScene("Endless", BuildEndlessWithEffects);
        },
        [](platform::Engine& e) { return e.LoadSceneNow("Endless"); });
    EXPECT_EQ(rc, 0) << name;
    return Read(*options.screenshot);
  }

  fs::path dir;
};

TEST_F(FxWindowTest, SlowMotionAndTheRainbowShowPlainly) {
  constexpr int kFrames = 60;
  const Picture normal = Shoot("normal", kFrames, [](platform::Engine&, int) {});
  const Picture slow = Shoot("slowmo", kFrames, [](platform::Engine& e, int f) {
    if (f < kFrames - 10) return;
    e.time.timeScale = 0.65f;
    e.time.fixedDeltaTime = 0.65f * 0.02f;
    if (auto* m = e.FindObjectOfType<GameManager>()) m->InvokeSpeedChanging();
  });
  const Picture rainbow = Shoot("rainbow", kFrames, [](platform::Engine& e, int f) {
    if (f == 5) {
      for (const auto& o : e.Objects()) {
        if (auto* spawner = o->GetComponent<fo::FoodSpawner>()) {
          platform::GameObject* battery = e.Instantiate(spawner->rgb, {0, 30});
          e.Instantiate(battery->GetComponent<fo::StrangeBattery>()->rgbEffect);
          e.Remove(battery);
          break;
        }
      }
    }
    if (f == kFrames - 2) {
      // A third of the way round the circle, whatever the frame rate was.
      if (auto* v = e.Find("Global Volume")) {
        v->GetComponent<platform::PostProcessVolume>()
            ->profile->TryGet<platform::ColorAdjustments>()
            ->hueShift.value = 120.0f;
      }
    }
  });
  ASSERT_GT(normal.w, 0);
  ASSERT_GT(slow.w, 0);
  ASSERT_GT(rainbow.w, 0);

  // Two launches at normal speed differ only where things twinkle or animate; slow motion bends
  // and splits the whole picture, and the turned hue recolours it.
  const Picture again = Shoot("normal-again", kFrames, [](platform::Engine&, int) {});
  ASSERT_GT(again.w, 0);
  const double noise = ChangedShare(normal, again);
  const double slowChange = ChangedShare(normal, slow);
  const double hueChange = ChangedShare(normal, rainbow);
  EXPECT_GT(slowChange, noise + 0.1) << "slow motion hardly changes the picture";
  EXPECT_GT(hueChange, noise + 0.5) << "the turned hue hardly changes the picture";
}

}  // namespace
}  // namespace sparkbot::test
