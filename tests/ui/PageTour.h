// The pages a player meets, each as a launch to a page: the scene, the store of a new or a
// returning player, and the clicks, keys and console commands on the way there. The panel tour
// takes a picture of each; the language test reads every text each one shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiCommands.h"
#include "run/GameManager.h"

namespace sparkbot::test {

struct Stop {
  std::string name;
  std::string scene;
  bool newPlayer;  // deaths 0: the first-run help and the tutorial
  int frames;
  // frame, "click PATH" / "key PATH" / "value PATH TEXT" / "name STORED" / "keys STORED" /
  // "pads STORED" (the key and pad button lists) / "console CMD" / "die"
  std::vector<std::pair<int, std::string>> steps;
};

// Frame `frame` of a stop's launch: the step planned for it, if any.
inline void Step(platform::Engine& e, const std::string& s) {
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
  } else if (s.rfind("value ", 0) == 0) {
    const std::size_t space = rest.find(' ');
    auto r = platform::SetValueByPath(e, rest.substr(0, space), rest.substr(space + 1));
    EXPECT_TRUE(r.ok) << s << ": " << r.error;
  } else if (s.rfind("name ", 0) == 0) {
    e.prefs().WriteString(saved::kUsername, rest);
  } else if (s.rfind("keys ", 0) == 0) {
    e.prefs().WriteString(saved::kKeyBindings, rest);
  } else if (s.rfind("pads ", 0) == 0) {
    e.prefs().WriteString(saved::kPadBindings, rest);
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

inline void StepAt(platform::Engine& e, const Stop& stop, int frame) {
  for (const auto& [at, s] : stop.steps)
    if (at == frame) Step(e, s);
}

// A played-in store, or a new player's (the first-run help and the tutorial).
inline void PrepareStore(platform::PreferenceStore& p, bool newPlayer) {
  p.WriteFloat(saved::kPlaytime, 5400.0f);
  p.WriteInt(saved::kTotalJumps, 321);
  p.WriteInt(saved::kDeaths, newPlayer ? 0 : 12);
  p.WriteInt(saved::kHasPlayedTutorial, newPlayer ? 0 : 1);
  p.WriteInt(saved::kTotalMoney, 480);
  p.WriteFloat(saved::kHighScore, 42.0f);
}

inline std::vector<Stop> PageTour() {
  const std::string menu = "MainMenuScreen";
  return {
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
      // The keys and buttons: waiting for a pad button, and a key refused as another action's.
      {"bindings",
       menu,
       false,
       60,
       {{20, "click Canvas/MainMenuScreen/Settings"},
        {21, "click Canvas/Options/Controls"},
        {22, "click Canvas/Controls/Bindings"},
        {30, "click Canvas/Bindings/Pause/Pad"}}},
      {"bindings-taken",
       menu,
       false,
       60,
       {{20, "click Canvas/MainMenuScreen/Settings"},
        {21, "click Canvas/Options/Controls"},
        {22, "click Canvas/Controls/Bindings"},
        {30, "click Canvas/Bindings/MoveRight/Key"},
        {32, "press <Keyboard>/leftShift"},
        {34, "release <Keyboard>/leftShift"}}},
      {"reset",
       menu,
       false,
       60,
       {{20, "click Canvas/MainMenuScreen/Settings"}, {21, "click Canvas/Options/Reset"}}},
      {"statistics", menu, false, 60, {{20, "click Canvas/MainMenuScreen/Statistics"}}},
      {"credits", menu, false, 60, {{20, "click Canvas/MainMenuScreen/Credits"}}},
      {"online", menu, false, 90, {{20, "click Canvas/MainMenuScreen/Online"}}},
      // The notice over the name field: a typed name the table refuses, and one saved before.
      {"online-name",
       menu,
       false,
       90,
       {{20, "click Canvas/MainMenuScreen/Online"}, {40, "value Canvas/Online/Name a|b"}}},
      {"online-saved-name", menu, false, 90, {{10, "name a|b"}, {20, "click Canvas/MainMenuScreen/Online"}}},
      {"signin", menu, false, 90, {{20, "click Canvas/MainMenuScreen/PlayGames"}}},
      // The games service's own screen of every board, its tabs and an empty board.
      {"service-boards",
       menu,
       false,
       90,
       {{20, "click Canvas/MainMenuScreen/PlayGames"},
        {22, "value GamesService/SignIn/Panel/Name Ada"},
        {23, "click GamesService/SignIn/Panel/SignIn"},
        {30, "click Canvas/MainMenuScreen/Leaderboards"},
        {32, "click Canvas/LeaderboardsPage/AllBoards"}}},
      // The achievements of a player whose name is one of the game's words.
      {"service-achievements",
       menu,
       false,
       90,
       {{20, "click Canvas/MainMenuScreen/PlayGames"},
        {22, "value GamesService/SignIn/Panel/Name Back"},
        {23, "click GamesService/SignIn/Panel/SignIn"},
        {30, "click Canvas/MainMenuScreen/PlayGames"}}},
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
      // The help and the endless page naming keys and pad buttons the player chose.
      {"help-keys", "Endless", true, 60, {{1, "keys left=j,right=l,jump=upArrow,wipe=rightCtrl,pause=p"}}},
      {"help-pad-keys",
       "Endless",
       true,
       60,
       {{1, "pads left=dpad/left,right=dpad/right,jump=buttonWest,wipe=leftShoulder,pause=select"},
        {10, "connect DualShock"},
        {20, "press <Gamepad>/buttonEast"},
        {22, "release <Gamepad>/buttonEast"}}},
      {"endless-keys",
       menu,
       false,
       60,
       {{1, "keys left=j,right=l,jump=upArrow,wipe=rightShift,pause=p"},
        {20, "click Canvas/MainMenuScreen/Endless"}}},
      // The platformer's hint: the default keys, chosen ones, and a pad's buttons.
      {"platformer", "Platformer", false, 60, {}},
      {"platformer-keys",
       "Platformer",
       false,
       60,
       {{1, "keys left=j,right=l,jump=rightShift,wipe=u,pause=p"}}},
      {"platformer-pad",
       "Platformer",
       false,
       60,
       {{10, "connect DualShock"}, {20, "press <Gamepad>/buttonEast"}, {22, "release <Gamepad>/buttonEast"}}},
  };
}

}  // namespace sparkbot::test
