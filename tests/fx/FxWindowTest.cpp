// The effects drawn in a real window: the run at normal speed, at the slow-motion floor of 0.65
// and under the rainbow's turned hue, each saved as a PNG and compared on its pixels.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/StrangeBattery.h"
#include "tests/common/WindowShot.h"
#include "tests/fx/FxFixture.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;
namespace fo = Scripts::FallingObjects;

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

class FxWindowTest : public WindowShotTest {
 protected:
  FxWindowTest() : WindowShotTest(FX_SHOT_DIR) {}

  // Runs "Endless" in a window with nothing falling for `frames` frames, calling `act` before
  // each frame with its number, and reads the last one back.
  Picture ShootRun(const std::string& name, int frames, std::function<void(platform::Engine&, int)> act) {
    return ShootPicture({.name = name,
                         .frames = frames,
                         .prepare =
                             [](platform::PreferenceStore& p) {
                               p.WriteInt(saved::kHasPlayedTutorial, 1);
                               p.WriteInt(saved::kDeaths, 1);  // no first-run help over the pictures
                             },
                         .act =
                             [act](platform::Engine& e, int f) {
                               if (f == 0) {
                                 if (auto* spawner = e.FindObjectOfType<fo::FoodSpawner>())
                                   spawner->gameObject->SetActive(false);
                               }
                               act(e, f);
                             }});
  }
};

TEST_F(FxWindowTest, SlowMotionAndTheRainbowShowPlainly) {
  constexpr int kFrames = 60;
  const Picture normal = ShootRun("normal", kFrames, [](platform::Engine&, int) {});
  const Picture slow = ShootRun("slowmo", kFrames, [](platform::Engine& e, int f) {
    if (f < kFrames - 10) return;
    e.time.timeScale = 0.65f;
    e.time.fixedDeltaTime = 0.65f * 0.02f;
    if (auto* m = e.FindObjectOfType<GameManager>()) m->InvokeSpeedChanging();
  });
  const Picture rainbow = ShootRun("rainbow", kFrames, [](platform::Engine& e, int f) {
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
  const Picture again = ShootRun("normal-again", kFrames, [](platform::Engine&, int) {});
  ASSERT_GT(again.w, 0);
  const double noise = ChangedShare(normal, again);
  const double slowChange = ChangedShare(normal, slow);
  const double hueChange = ChangedShare(normal, rainbow);
  EXPECT_GT(slowChange, noise + 0.1) << "slow motion hardly changes the picture";
  EXPECT_GT(hueChange, noise + 0.5) << "the turned hue hardly changes the picture";
}

}  // namespace
}  // namespace sparkbot::test
