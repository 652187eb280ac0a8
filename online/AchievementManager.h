// The launch-long queue of achievements earned so far, reported to the games service when told
// to and only while the player is signed in, and the checks of the achievements that follow
// from saved data (purchases and the stored highscore). The first one created in a launch
// survives scene loads; later copies remove themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/services/GamesService.h"

class AchievementManager : public platform::GameScript {
 public:
  // Duplicates allowed; never cleared during a launch, so each award reports everything again.
  std::vector<std::string> achievementsToAward;

  // The launch's one extra refresh waits for both catalogues to be counted and for a
  // successful sign-in; each sets its flag once.
  static inline bool skinsCounted = false;
  static inline bool backgroundsCounted = false;
  static inline bool playGamesSignedIn = false;
  static inline bool countedRefreshDone = false;

  void OnCreated() override;
  void OnFirstFrame() override;

  void AddAchievementToUnlockList(const std::string& id);
  void AwardAchievements();
  // Queues the achievements the saved data earns (purchases, stored highscore), then reports
  // the whole queue. Run on the main menu's return home and after every purchase.
  void RefreshAchievements();

  // The trigger: "Skin" and "Background" from the catalogues' count, "PlayGames" from a
  // successful sign-in. Once all three have come, refreshes once and stops listening.
  void OnCountedCosmetics(const std::string& type);
  // The sign-in's result, for the trigger above.
  void OnAuthenticated(platform::SignInStatus status);

  const char* TypeName() const override { return "AchievementManager"; }
  void Describe(nlohmann::json& out) const override;

  // The scene's manager for a caller that needs one; when there is none, writes one log line
  // naming what was skipped and gives null.
  static AchievementManager* Find(const std::string& skipped);
  // Forgets the trigger's flags, for tests that play a fresh launch.
  static void ResetLaunch();
};
