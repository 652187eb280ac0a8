// The run's menus in a real window: a run, the pause panel, the settings page and the death
// screen, each saved as a PNG and checked on its pixels: the pause and death shades darken the
// arena around their panels.
#include <string>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/input/InputSystem.h"
#include "platform/services/LocalAdService.h"
#include "platform/ui/Graphic.h"
#include "run/GameManager.h"
#include "tests/common/WindowShot.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

class PauseWindowTest : public WindowShotTest {
 protected:
  PauseWindowTest() : WindowShotTest(PAUSE_SHOT_DIR) {}

  // A launch on "Endless" of a player who has been through the tutorial.
  fs::path ShootRun(const std::string& name, int frames, std::function<void(platform::Engine&, int)> act) {
    return Shoot({.name = name,
                  .frames = frames,
                  .prepare =
                      [](platform::PreferenceStore& p) {
                        p.WriteInt(saved::kHasPlayedTutorial, 1);
                        p.WriteInt(saved::kDeaths, 1);  // no first-run help over the pictures
                        p.WriteFloat(saved::kHighScore, 42.0f);
                      },
                  .act = std::move(act)});
  }

  static void Press(platform::Engine& e, const char* verb) {
    e.Service<platform::InputSystem>()->RunCommand(verb, {"<Keyboard>/escape"});
  }
};

double Edge(const fs::path& png) {
  return EdgeBrightness(ReadPicture(png));
}

TEST_F(PauseWindowTest, PanelsShadeTheArena) {
  const fs::path run = ShootRun("run", 90, [](platform::Engine& e, int f) {
    if (f == 1) {
      if (auto* m = e.FindObjectOfType<GameManager>()) m->AddScore(7);
    }
  });
  const fs::path paused = ShootRun("paused", 120, [](platform::Engine& e, int f) {
    if (f == 30) Press(e, "press");
    if (f == 32) Press(e, "release");
  });
  const fs::path settings = ShootRun("settings", 120, [](platform::Engine& e, int f) {
    if (f == 30) Press(e, "press");
    if (f == 32) Press(e, "release");
    if (f == 80) Click(e, "Canvas/PausePanel/Settings");
  });
  const fs::path death = ShootRun("death", 150, [](platform::Engine& e, int f) {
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

  const double lit = Edge(run);
  ASSERT_GT(lit, 0.0) << "no picture of the run";
  for (const fs::path& shaded : {paused, settings, death}) {
    const double b = Edge(shaded);
    ASSERT_GE(b, 0.0) << shaded;
    EXPECT_LT(b, lit * 0.6) << shaded << " is not shaded";
  }
  // The settings page stands over the pause's shade, not over a running game.
  EXPECT_NEAR(Edge(settings), Edge(paused), 3.0);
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
  const fs::path death = ShootRun("death-before-advert", 150, endRun);
  const fs::path advert = ShootRun("advert", 200, [&](platform::Engine& e, int f) {
    endRun(e, f);
    watch(e);
  });
  std::string sentence, counter;
  double closedAt = -1.0;
  const fs::path rewarded = ShootRun("death-after-reward", 330, [&](platform::Engine& e, int f) {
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

  const double shaded = Edge(death);
  ASSERT_GT(shaded, 0.0);
  const double covered = Edge(advert);
  ASSERT_GE(covered, 0.0);
  EXPECT_LT(covered, shaded * 0.7) << "the advert does not cover the death screen";
  EXPECT_NEAR(Edge(rewarded), shaded, 6.0) << "the advert is still up";
}

}  // namespace
}  // namespace sparkbot::test
