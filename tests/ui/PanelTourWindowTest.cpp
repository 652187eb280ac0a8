// A tour of every page in a real window at a portrait and a wide window size, saved as PNGs for
// a look by eye (run with --gtest_also_run_disabled_tests; the shots land in the build folder).
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiCommands.h"
#include "run/GameManager.h"
#include "tests/common/WindowShot.h"

namespace sparkbot::test {
namespace {

struct Stop {
  std::string name;
  std::string scene;
  bool newPlayer;  // deaths 0: the first-run help and the tutorial
  int frames;
  std::vector<std::pair<int, std::string>> steps;  // frame, "click PATH" / "key PATH" / "console CMD" / "die"
};

class PanelTour : public WindowShotTest {
 protected:
  PanelTour() : WindowShotTest(UI_SHOT_DIR) {}
};

void Step(platform::Engine& e, const std::string& s) {
  auto rest = s.substr(s.find(' ') + 1);
  if (s.rfind("click ", 0) == 0) {
    auto r = platform::ClickByPath(e, rest);
    EXPECT_TRUE(r.ok) << s << ": " << r.error;
  } else if (s.rfind("press ", 0) == 0) {
    e.Service<platform::InputSystem>()->RunCommand("press", {rest});
  } else if (s.rfind("release ", 0) == 0) {
    e.Service<platform::InputSystem>()->RunCommand("release", {rest});
  } else if (s.rfind("connect ", 0) == 0) {
    e.Service<platform::InputSystem>()->RunCommand("connect", {rest});
  } else if (s.rfind("console ", 0) == 0) {
    e.console.Run(rest, {});
  } else if (s == "die") {
    if (auto* m = e.FindObjectOfType<GameManager>()) {
      m->AddScore(57);
      for (int i = 0; i < 3; ++i) {
        m->invicibilityFrame = false;
        m->HealthSystem().TakeDamage(1);
      }
    }
  }
}

TEST_F(PanelTour, DISABLED_EveryPage) {
  const std::string menu = "MainMenuScreen";
  const std::vector<Stop> stops = {
      {"home", menu, false, 60, {}},
      {"endless", menu, false, 60, {{20, "click Canvas/MainMenuScreen/Endless"}}},
      {"shop", menu, false, 80, {{20, "click Canvas/MainMenuScreen/Shop"}}},
      {"shop-locked",
       menu,
       false,
       90,
       {{20, "click Canvas/MainMenuScreen/Shop"},
        {40, "click Canvas/CustomizationScreen/Content/Skins/Next"},
        {42, "click Canvas/CustomizationScreen/Content/Skins/Next"}}},
      {"settings", menu, false, 60, {{20, "click Canvas/MainMenuScreen/Settings"}}},
      {"controls",
       menu,
       false,
       60,
       {{20, "click Canvas/MainMenuScreen/Settings"}, {21, "click Canvas/Options/Controls"}}},
      {"tilt",
       menu,
       false,
       60,
       {{20, "click Canvas/MainMenuScreen/Settings"},
        {21, "click Canvas/Options/Controls"},
        {22, "click Canvas/Controls/Configure"}}},
      {"calibration",
       menu,
       false,
       70,
       {{20, "click Canvas/MainMenuScreen/Settings"},
        {21, "click Canvas/Options/Controls"},
        {22, "click Canvas/Controls/Configure"},
        {23, "click Canvas/TiltConfiguration/Calibrate"}}},
      {"reset",
       menu,
       false,
       60,
       {{20, "click Canvas/MainMenuScreen/Settings"}, {21, "click Canvas/Options/Reset"}}},
      {"statistics", menu, false, 60, {{20, "click Canvas/MainMenuScreen/Statistics"}}},
      {"credits", menu, false, 60, {{20, "click Canvas/MainMenuScreen/Credits"}}},
      {"online", menu, false, 90, {{20, "click Canvas/MainMenuScreen/Online"}}},
      {"signin", menu, false, 90, {{20, "click Canvas/MainMenuScreen/PlayGames"}}},
      {"run", "Endless", false, 120, {}},
      {"pause", "Endless", false, 120, {{30, "press <Keyboard>/escape"}, {32, "release <Keyboard>/escape"}}},
      {"pause-settings",
       "Endless",
       false,
       120,
       {{30, "press <Keyboard>/escape"},
        {32, "release <Keyboard>/escape"},
        {80, "click Canvas/PausePanel/Settings"}}},
      {"pause-quit",
       "Endless",
       false,
       120,
       {{30, "press <Keyboard>/escape"},
        {32, "release <Keyboard>/escape"},
        {80, "click Canvas/PausePanel/Quit"}}},
      {"death", "Endless", false, 160, {{30, "die"}}},
      {"help", "Endless", true, 60, {}},
      {"help2", "Endless", true, 60, {{20, "click Canvas/FirstTimeScreen/Next"}}},
      {"help-pad",
       "Endless",
       true,
       60,
       {{10, "connect XInput"},
        {20, "press <Gamepad>/rightShoulder"},
        {22, "release <Gamepad>/rightShoulder"}}},
      {"tutorial", "Endless", true, 200, {{20, "click Canvas/FirstTimeScreen/Close"}}},
  };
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
             .prepare =
                 [&](platform::PreferenceStore& p) {
                   p.WriteFloat(saved::kPlaytime, 5400.0f);
                   p.WriteInt(saved::kTotalJumps, 321);
                   p.WriteInt(saved::kDeaths, stop.newPlayer ? 0 : 12);
                   p.WriteInt(saved::kHasPlayedTutorial, stop.newPlayer ? 0 : 1);
                   p.WriteInt(saved::kTotalMoney, 480);
                   p.WriteFloat(saved::kHighScore, 42.0f);
                 },
             .act =
                 [&](platform::Engine& e, int f) {
                   for (const auto& [at, s] : stop.steps)
                     if (at == f) Step(e, s);
                 }});
    }
  }
}

}  // namespace
}  // namespace sparkbot::test
