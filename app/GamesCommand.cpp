// The games service's read-out for the driver.
#include "app/GamesCommand.h"

#include "online/AchievementManager.h"
#include "online/PlayGamesManager.h"
#include "platform/services/LocalGamesService.h"

namespace sparkbot {

// Merges the service's state and pending count, present only when the engine has a
// LocalGamesService, with the game's own playServices flag and award queue, which are reported
// either way.
nlohmann::json DescribeGamesService(platform::Engine& engine) {
  nlohmann::json j = nlohmann::json::object();
  if (auto* service = engine.Service<platform::LocalGamesService>()) {
    // This assignment replaces the whole object, so it has to come before the other keys are
    // added.
    j = service->State();
    j["pending"] = service->PendingCompletions();
  }
  j["playServices"] = PlayGamesManager::playServices;
  const AchievementManager* m = engine.FindObjectOfType<AchievementManager>();
  // Without a manager the empty vector becomes [], so readers get an array in both cases.
  j["queued"] = m != nullptr ? m->achievementsToAward : std::vector<std::string>{};
  return j;
}

void AddGamesCommand(DriverCommands& commands) {
  commands.Add("games",
               {0, 0, "games", nullptr,
                [](DriverContext& c, const std::vector<std::string>&, nlohmann::json& out, std::string&) {
                  out["games"] = DescribeGamesService(c.engine);
                  return true;
                }});
}

}  // namespace sparkbot
