// The whole game on a headless engine, on the main menu, with the pages by path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "menus/MainMenu.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiCommands.h"
#include "player/PauseMenu.h"
#include "scenes/Game.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

class MenuFixture : public GameFixture {
 protected:
  // The menu loaded and its first frame run.
  void LoadMenu() {
    ASSERT_TRUE(Load("MainMenuScreen"));
    Frame();
    menu = engine.FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
  }

  // As the player would: only an active button that takes input; then a frame.
  void Click(const std::string& path) {
    GameWorld::Click(path);
    Frame();
  }

  std::string SelectedPath() const {
    platform::Selectable* s = events->Selected();
    return s != nullptr ? s->gameObject->Path() : "<nothing selected>";
  }
  // The menu's pages that are shown, in a fixed order.
  std::vector<std::string> ShownPages() const;

  MainMenu* menu = nullptr;
};

// The pages of the menu by path.
inline constexpr const char* kHome = "Canvas/MainMenuScreen";
inline constexpr const char* kEndless = "Canvas/EndlessPage";
inline constexpr const char* kOptions = "Canvas/Options";
inline constexpr const char* kControls = "Canvas/Controls";
inline constexpr const char* kTiltConfiguration = "Canvas/TiltConfiguration";
inline constexpr const char* kTiltCalibration = "Canvas/TiltCalibration";
inline constexpr const char* kReset = "Canvas/ResetConfirmation";
inline constexpr const char* kStats = "Canvas/StatsScreen";
inline constexpr const char* kCredits = "Canvas/Credits";
inline constexpr const char* kShop = "Canvas/CustomizationScreen";
inline constexpr const char* kOnline = "Canvas/Online";
inline constexpr const char* kLeaderboards = "Canvas/LeaderboardsPage";

inline std::vector<std::string> MenuFixture::ShownPages() const {
  std::vector<std::string> out;
  for (const char* p : {kHome, kEndless, kOptions, kControls, kTiltConfiguration, kTiltCalibration, kReset,
                        kStats, kCredits, kShop, kOnline, kLeaderboards}) {
    if (Shown(p)) out.push_back(p);
  }
  return out;
}

}  // namespace sparkbot::test
