// The names and descriptions of this game's achievements and leaderboards, as the local games
// service's screens show them, read from assets/services/games.json. The file names each entry
// by its GPGSIds constant; the service is given the configured ids.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/services/LocalGamesService.h"

namespace platform {
class Log;
}

struct GamesCatalogue {
  std::vector<platform::AchievementDefinition> achievements;
  std::vector<platform::BoardDefinition> boards;
};

// Reads the file. A missing or broken file, an entry that names no GPGSIds constant or lacks a
// name, and a constant whose id is not configured are each one log line, and the entry is left
// out (the screens then show what they have).
GamesCatalogue ReadGamesCatalogue(const std::filesystem::path& file, platform::Log& log);
