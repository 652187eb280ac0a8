// The achievement queue, its reports and the saved-data checks.
#include "online/AchievementManager.h"

#include <nlohmann/json.hpp>

#include "cosmetics/CosmeticManager.h"
#include "keys/Keys.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "platform/core/Engine.h"
#include "platform/services/GamesService.h"

namespace {

// The number of items in the catalogue on the object with this tag, or -1 when there is no
// such catalogue or it holds nothing yet: an empty catalogue must not count as fully owned.
int CatalogueSize(const char* tag) {
  platform::GameObject* o = platform::engine().FindWithTag(tag);
  CosmeticManager* m = o != nullptr ? o->GetComponent<CosmeticManager>() : nullptr;
  if (m == nullptr || m->cosmetics.empty()) return -1;
  return static_cast<int>(m->cosmetics.size());
}

}  // namespace

void AchievementManager::OnCreated() {
  GPGSIds::EnsureLoaded();
  platform::Engine& e = engine();
  // The search counts this object as well, so two means another copy is already there. The removal
  // is only pending at this point, which is why OnFirstFrame checks for it before subscribing.
  if (e.FindAllWithTag("AchievementManager").size() >= 2) e.Remove(gameObject);
  e.KeepAcrossLoads(gameObject);
}

void AchievementManager::OnFirstFrame() {
  // A copy that is leaving does not listen.
  if (gameObject->IsPendingRemoval() || countedRefreshDone) return;
  CosmeticManager::OnCountedCosmetics.Subscribe<&AchievementManager::OnCountedCosmetics>(this);
}

void AchievementManager::AddAchievementToUnlockList(const std::string& id) {
  achievementsToAward.push_back(id);
}

void AchievementManager::AwardAchievements() {
  // While signed out nothing is sent, but the queue is kept, so a later call can still report it.
  if (!PlayGamesManager::playServices) return;
  platform::GamesService* service = engine().Service<platform::GamesService>();
  if (service == nullptr) {
    engine().log.Write("no games service: achievements not reported");
    return;
  }
  // By index: a report is free to answer at once, and its answer only logs.
  for (std::size_t i = 0; i < achievementsToAward.size(); ++i) {
    service->ReportProgress(achievementsToAward[i], 100.0, [](bool success) {
      // The answer may come once the engine is gone, so the lambda captures nothing and asks for a
      // current engine before logging.
      if (platform::Engine::HasCurrent()) platform::engine().log.Write(success ? "True" : "False");
    });
  }
}

void AchievementManager::RefreshAchievements() {
  platform::Engine& e = engine();
  auto& prefs = e.prefs();
  const int s = prefs.ReadInt(saved::kTotalPurchasedSkin, 0);
  const int b = prefs.ReadInt(saved::kTotalPurchasedBackground, 0);
  const float h = prefs.ReadFloat(saved::kHighScore, 0.0f);
  const int S = CatalogueSize("SkinManager");
  const int B = CatalogueSize("BackgroundManager");
  // A missing or empty catalogue gives -1, and 0 purchases would pass s >= S on its own; S > 0
  // stops that. With 5 skins in the catalogue, 5 purchases pass and 4 do not.
  const bool allSkins = S > 0 && s >= S;
  const bool allBackgrounds = B > 0 && b >= B;

  if (s >= 2) AddAchievementToUnlockList(GPGSIds::achievement_tailored);
  if (b >= 2) AddAchievementToUnlockList(GPGSIds::achievement_cartographer);
  if (allSkins) {
    AddAchievementToUnlockList(GPGSIds::achievement_a_full_wardrobe);
    e.log.Write("A full wardrobe!");
  }
  if (allBackgrounds) AddAchievementToUnlockList(GPGSIds::achievement_explorer);
  if (allSkins && allBackgrounds) AddAchievementToUnlockList(GPGSIds::achievement_completionist);
  // The thresholds are independent, so a highscore of 450 queues both achievements and one of 250
  // only the first.
  if (h >= 200) AddAchievementToUnlockList(GPGSIds::achievement_decadent);
  if (h >= 400) AddAchievementToUnlockList(GPGSIds::achievement_resplendant);
  AwardAchievements();
}

// The three signals may come in any order, and repeats change nothing. The flags are static, so
// they outlast a manager that is removed. A type other than these three sets no flag.
void AchievementManager::OnCountedCosmetics(const std::string& type) {
  if (type == "Skin") skinsCounted = true;
  if (type == "Background") backgroundsCounted = true;
  if (type == "PlayGames") playGamesSignedIn = true;
  if (!skinsCounted || !backgroundsCounted || !playGamesSignedIn || countedRefreshDone) return;
  // Set before the refresh, so that a signal arriving during it returns at the check above instead
  // of refreshing twice.
  countedRefreshDone = true;
  CosmeticManager::OnCountedCosmetics.Unsubscribe<&AchievementManager::OnCountedCosmetics>(this);
  RefreshAchievements();
}

void AchievementManager::OnAuthenticated(platform::SignInStatus status) {
  // A failed sign-in leaves the flag as it was, so a later success can still complete the trigger.
  if (status == platform::SignInStatus::Success) OnCountedCosmetics("PlayGames");
}

void AchievementManager::Describe(nlohmann::json& out) const {
  out["achievementsToAward"] = achievementsToAward;
}

AchievementManager* AchievementManager::Find(const std::string& skipped) {
  platform::Engine& e = platform::engine();
  // The result can be null, so callers must test it before queuing anything.
  AchievementManager* m = e.FindObjectOfType<AchievementManager>();
  if (m == nullptr) e.log.Write("no AchievementManager in the scene: " + skipped + " skipped");
  return m;
}

void AchievementManager::ResetLaunch() {
  // A manager subscribes in OnFirstFrame, and only while countedRefreshDone is false, so a reset
  // must come before that call for the manager to listen. The queue itself is not cleared.
  skinsCounted = backgroundsCounted = playGamesSignedIn = countedRefreshDone = false;
}
