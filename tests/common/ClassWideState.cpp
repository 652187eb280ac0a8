// Every class-wide state of the game, reset in one place.
#include "tests/common/ClassWideState.h"

#include "cosmetics/CosmeticManager.h"
#include "menus/FirstTime.h"
#include "menus/SafeAreaDetection.h"
#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "player/PauseMenu.h"
#include "run/AdsManager.h"

namespace sparkbot::test {

// Clears flags, play time, ids and launch counts by direct assignment or each class's own reset,
// and empties three class-wide events, so a handler bound before the call has to subscribe again
// to be heard.
void ResetClassWideState() {
  PauseMenu::GameIsPaused = false;
  PlayGamesManager::playServices = false;
  PlaytimeCounter::playtimeThisSession = 0.0f;
  GPGSIds::Clear();
  AchievementManager::ResetLaunch();
  AdsManager::adsGameId.clear();
  CosmeticManager::OnLoadedCosmetics.Clear();
  CosmeticManager::OnCountedCosmetics.Clear();
  SafeAreaDetection::OnSafeAreaChanged.Clear();
}

}  // namespace sparkbot::test
