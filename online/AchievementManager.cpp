// The achievement queue and its reports.
#include "online/AchievementManager.h"

#include <nlohmann/json.hpp>

#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "platform/core/Engine.h"
#include "platform/services/GamesService.h"

void AchievementManager::OnCreated() {
  GPGSIds::EnsureLoaded();
  platform::Engine& e = engine();
  if (e.FindAllWithTag("AchievementManager").size() >= 2) e.Remove(gameObject);
  e.KeepAcrossLoads(gameObject);
}

void AchievementManager::AddAchievementToUnlockList(const std::string& id) {
  achievementsToAward.push_back(id);
}

void AchievementManager::AwardAchievements() {
  if (!PlayGamesManager::playServices) return;
  platform::GamesService* service = engine().Service<platform::GamesService>();
  if (service == nullptr) {
    engine().log.Write("no games service: achievements not reported");
    return;
  }
  // By index: a report is free to answer at once, and its answer only logs.
  for (std::size_t i = 0; i < achievementsToAward.size(); ++i) {
    service->ReportProgress(achievementsToAward[i], 100.0, [](bool success) {
      if (platform::Engine::HasCurrent()) platform::engine().log.Write(success ? "True" : "False");
    });
  }
}

void AchievementManager::Describe(nlohmann::json& out) const {
  out["achievementsToAward"] = achievementsToAward;
}

AchievementManager* AchievementManager::Find(const std::string& skipped) {
  platform::Engine& e = platform::engine();
  AchievementManager* m = e.FindObjectOfType<AchievementManager>();
  if (m == nullptr) e.log.Write("no AchievementManager in the scene: " + skipped + " skipped");
  return m;
}
