// The driver command "games": the games service as the player stands with it, and the
// game's side of it.
//   games   {"activated":true,"player":"Ada","profiles":["Ada"],"achievements":{"SBA...":100},
//            "unlocked":["SBA..."],"scores":{"SBL...":[57]},"inMemory":false,
//            "playServices":true,"queued":["SBA..."],"pending":0}
// "player" is null while nobody is signed in; "queued" is the achievement queue of the scene's
// AchievementManager (empty without one); "pending" counts answers not yet delivered.
#pragma once

#include "app/Driver.h"

namespace sparkbot {

nlohmann::json DescribeGamesService(platform::Engine& engine);

void AddGamesCommand(DriverCommands& commands);

}  // namespace sparkbot
