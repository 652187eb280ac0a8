// The games service's identifiers for this game's achievements and leaderboards: the one list
// every script uses to name one. The values are issued by the service, so they are settings,
// read from assets/config/game.json (and whatever overrides it), never written in the code.
// Until a configuration is applied every id is empty, and the services refuse empty ids.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {
class Log;
}

class GPGSIds {
 public:
  static inline std::string achievement_cling_to_life;
  static inline std::string achievement_explorer;
  static inline std::string achievement_a_chance_encounter;
  static inline std::string achievement_alzheimers;
  static inline std::string achievement_a_full_wardrobe;
  static inline std::string achievement_cartographer;
  static inline std::string achievement_maxed_out;
  static inline std::string achievement_tailored;
  static inline std::string achievement_completionist;
  static inline std::string leaderboard_most_jumps_in_one_run;
  static inline std::string leaderboard_longest_session;
  static inline std::string achievement_resplendant;
  static inline std::string achievement_time_dilated;
  static inline std::string achievement_decadent;
  static inline std::string leaderboard_highest_score;

  // Takes the ids from the "GPGSIds" object of a configuration. Only the names it holds change,
  // so a user file can override a few; a value that is not a text of 18 characters is logged
  // and the id keeps its value. Returns whether every name given was taken.
  static bool Apply(const nlohmann::json& config, platform::Log& log);
  // Reads a configuration file and applies it. A missing or unreadable file is one log line.
  static bool ApplyFile(const std::filesystem::path& file, platform::Log& log);
  // Applies <assets>/config/game.json of the running engine, once per process, unless a
  // configuration has been applied already.
  static void EnsureLoaded();
  static bool Loaded() { return loaded_; }
  // The id held under a constant's name ("achievement_tailored"), or null for a name that is
  // not one of them.
  static const std::string* ByName(const std::string& name);
  // Empties every id, for tests that check the unconfigured state.
  static void Clear();

  // Identifiers are this long; anything else is a configuration mistake.
  static constexpr std::size_t kIdLength = 18;

 private:
  static inline bool loaded_ = false;
};
