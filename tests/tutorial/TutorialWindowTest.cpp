// The help pages and the tutorial's first hint in a real window, each saved as a PNG; the
// help's shade must darken the frozen arena behind it.
#include <string>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "tests/common/WindowShot.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

class TutorialWindowTest : public WindowShotTest {
 protected:
  TutorialWindowTest() : WindowShotTest(TUTORIAL_SHOT_DIR) {}

  // One launch on "Endless" with the given saved deaths, a new player unless `played`.
  fs::path ShootRun(const std::string& name, int deaths, bool played, int frames,
                    std::function<void(platform::Engine&, int)> act) {
    return Shoot({.name = name,
                  .frames = frames,
                  .prepare =
                      [deaths, played](platform::PreferenceStore& p) {
                        p.WriteInt(saved::kDeaths, deaths);
                        if (played) p.WriteInt(saved::kHasPlayedTutorial, 1);
                      },
                  .act = std::move(act)});
  }
};

double Edge(const fs::path& png) {
  return EdgeBrightness(ReadPicture(png));
}

TEST_F(TutorialWindowTest, HelpPagesShadeTheFrozenArena) {
  const fs::path run = ShootRun("run", 1, true, 60, [](platform::Engine&, int) {});
  const fs::path page1 = ShootRun("help1", 0, false, 60, [](platform::Engine&, int) {});
  const fs::path page2 = ShootRun("help2", 0, false, 60, [](platform::Engine& e, int f) {
    if (f == 30) Click(e, "Canvas/FirstTimeScreen/Next");
  });
  // Closed at once: the ramp and the first hint's scaled second pass within the shot.
  ShootRun("hint", 0, false, 150, [](platform::Engine& e, int f) {
    if (f == 2) Click(e, "Canvas/FirstTimeScreen/Close");
  });

  const double lit = Edge(run);
  ASSERT_GT(lit, 0.0) << "no picture of the run";
  for (const fs::path& shaded : {page1, page2}) {
    const double b = Edge(shaded);
    ASSERT_GE(b, 0.0) << shaded;
    EXPECT_LT(b, lit * 0.6) << shaded << " is not shaded";
  }
}

}  // namespace
}  // namespace sparkbot::test
