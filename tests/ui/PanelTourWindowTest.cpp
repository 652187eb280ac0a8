// A tour of every page in a real window at a portrait and a wide window size, saved as PNGs for
// a look by eye (run with --gtest_also_run_disabled_tests; the shots land in the build folder).
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/WindowShot.h"
#include "tests/ui/PageTour.h"

namespace sparkbot::test {
namespace {

class PanelTour : public WindowShotTest {
 protected:
  PanelTour() : WindowShotTest(UI_SHOT_DIR) {}
};

TEST_F(PanelTour, DISABLED_EveryPage) {
  const std::vector<Stop> stops = PageTour();
  const char* only = std::getenv("TOUR_ONLY");
  for (const auto& size : {std::pair<int, int>{540, 960}, std::pair<int, int>{960, 540}}) {
    for (const Stop& stop : stops) {
      if (only != nullptr && (std::string(",") + only + ",").find("," + stop.name + ",") == std::string::npos)
        continue;
      const std::string name =
          stop.name + "-" + std::to_string(size.first) + "x" + std::to_string(size.second);
      Shoot({.name = name,
             .frames = stop.frames,
             .scene = stop.scene,
             .window = size,
             .prepare = [&](platform::PreferenceStore& p) { PrepareStore(p, stop.newPlayer); },
             .act = [&](platform::Engine& e, int f) { StepAt(e, stop, f); }});
    }
  }
}

}  // namespace
}  // namespace sparkbot::test
