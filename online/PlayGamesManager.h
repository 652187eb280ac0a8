// The games-service sign-in on the main menu: activates the client and signs in silently
// before the first frame, turns one menu button into a sign-in button (while signed out) or an
// achievements button (while signed in), shows the leaderboards button once signed in, and
// holds the program-wide signed-in flag.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/services/GamesService.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

class PlayGamesLeaderboard;

class PlayGamesManager : public platform::GameScript {
 public:
  // True while the player is signed in; false at launch. Only a sign-in result changes it.
  static inline bool playServices = false;

  platform::Ref<platform::Button> playGamesButton;
  std::string playGamesLogo;     // the button's picture while signed out
  std::string achievementsIcon;  // the button's picture while signed in
  platform::Ref<platform::Image> playGamesButtonPanel;
  platform::Ref<PlayGamesLeaderboard> playGamesLeaderboard;
  platform::Ref<platform::GameObject> leaderboardsButton;

  void OnFirstFrame() override;

  // The result handler of both sign-ins.
  void ProcessAuthentication(platform::SignInStatus status);
  void Login();
  void ShowAchievementsUI();
  void ShowLeaderboardUI();

  const char* TypeName() const override { return "PlayGamesManager"; }
  void Describe(nlohmann::json& out) const override;

 private:
  // A handler that reaches this script only while it exists: a reply may come after the menu went.
  platform::GamesService::SignInHandler Handler();
};
