// The local games service's own screens, drawn in the game's style over whatever scene is shown:
// the sign-in dialog (pick a profile or type a new name), the achievements screen (name,
// description, locked or unlocked with its date, progress of the incremental ones), the
// leaderboards screen (each board's top ten and the player's own rank) and the short notice of
// an achievement just unlocked, which keeps to the top of the screen, clear of the play area's
// centre. Every screen but the notice takes the whole input while it is up; Back (the back
// key, Escape, a pad's start or B button) or its Back button closes it.
//
// Objects, under the root canvases "GamesService" and "GamesServiceNotice" made in the current
// scene when first needed:
//   GamesService/SignIn/Panel/{Hint, Profile0..Profile3, Name, SignIn, Back}
//   GamesService/Achievements/Panel/{Player, Row0../{Name, Description, State}, Back}
//   GamesService/Leaderboards/Panel/{Tab0..Tab2, BoardName, Row0..Row9/{Rank, Name, Score}, Own, Back}
//   GamesServiceNotice/Toast/{Heading, Name}
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/core/Engine.h"
#include "platform/services/LocalGamesService.h"

namespace sparkbot {

class GamesServiceScreens : public platform::LocalGamesScreens {
 public:
  static constexpr int kSortingOrder = 60;   // over every page and the run's interface
  static constexpr int kProfileButtons = 4;  // the ones used most recently
  static constexpr double kNoticeSeconds = 3.0;

  explicit GamesServiceScreens(platform::Engine& engine) : engine_(engine) {}

  void ShowSignIn(const std::vector<std::string>& profiles,
                  std::function<void(std::optional<std::string> name)> chosen) override;
  void ShowAchievements(const std::string& player,
                        const std::vector<platform::AchievementView>& achievements) override;
  void ShowLeaderboards(const std::string& player, const std::vector<platform::BoardView>& boards) override;
  void ShowUnlocked(const platform::AchievementView& achievement) override;

 private:
  // The root canvas of the current scene, made when missing; the notices have one of their
  // own, over the screens.
  platform::GameObject* Root(bool notices = false);
  // A new full-screen page named `name`, replacing any page the service had up.
  platform::GameObject* NewPage(const std::string& name);

  platform::Engine& engine_;
};

// "12 Mar 2026" in local time.
std::string FormatDate(std::int64_t secondsSince1970);
// How a board shows a value: points as they are, milliseconds as "m:ss" (or "h:mm:ss").
std::string FormatScore(std::int64_t value, const std::string& format);

// Makes the screens, gives them to the service and keeps them as the engine's service.
void InstallGamesServiceScreens(platform::Engine& engine, platform::LocalGamesService& service);

}  // namespace sparkbot
