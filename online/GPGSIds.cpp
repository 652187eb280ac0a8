// Loading the games-service identifiers from the configuration.
#include "online/GPGSIds.h"

#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/TextFile.h"

namespace {

// Pairs a configuration key with the address of the static string it fills. The table is const but
// the strings are not: Apply and Clear write through these pointers.
struct Named {
  const char* name;
  std::string* value;
};

// Declaration order, which is also the order problems are logged in.
const Named kIds[] = {
    {"achievement_cling_to_life", &GPGSIds::achievement_cling_to_life},
    {"achievement_explorer", &GPGSIds::achievement_explorer},
    {"achievement_a_chance_encounter", &GPGSIds::achievement_a_chance_encounter},
    {"achievement_alzheimers", &GPGSIds::achievement_alzheimers},
    {"achievement_a_full_wardrobe", &GPGSIds::achievement_a_full_wardrobe},
    {"achievement_cartographer", &GPGSIds::achievement_cartographer},
    {"achievement_maxed_out", &GPGSIds::achievement_maxed_out},
    {"achievement_tailored", &GPGSIds::achievement_tailored},
    {"achievement_completionist", &GPGSIds::achievement_completionist},
    {"leaderboard_most_jumps_in_one_run", &GPGSIds::leaderboard_most_jumps_in_one_run},
    {"leaderboard_longest_session", &GPGSIds::leaderboard_longest_session},
    {"achievement_resplendant", &GPGSIds::achievement_resplendant},
    {"achievement_time_dilated", &GPGSIds::achievement_time_dilated},
    {"achievement_decadent", &GPGSIds::achievement_decadent},
    {"leaderboard_highest_score", &GPGSIds::leaderboard_highest_score},
};

}  // namespace

bool GPGSIds::Apply(const nlohmann::json& config, platform::Log& log) {
  // Set before any check, so a configuration that is refused also counts as loaded and
  // EnsureLoaded does not read and log it again until Clear().
  loaded_ = true;
  if (!config.is_object() || !config.contains("GPGSIds")) {
    log.Write("game config: no \"GPGSIds\" object; games-service ids unchanged");
    return false;
  }
  const nlohmann::json& ids = config["GPGSIds"];
  if (!ids.is_object()) {
    log.Write("game config: \"GPGSIds\" is not an object; games-service ids unchanged");
    return false;
  }
  bool all = true;
  // Each entry stands alone: a bad one is logged and skipped while the good ones are still stored.
  // A false result therefore does not mean that nothing changed.
  for (const auto& [key, value] : ids.items()) {
    std::string* target = nullptr;
    for (const Named& n : kIds) {
      if (key == n.name) target = n.value;
    }
    if (target == nullptr) {
      log.Write("game config: GPGSIds." + key + " is not an id this game uses; ignored");
      all = false;
      continue;
    }
    // The type is tested first because get_ref throws when the value is not a string. The length
    // is counted in bytes.
    if (!value.is_string() || value.get_ref<const std::string&>().size() != kIdLength) {
      log.Write("game config: GPGSIds." + key + " must be a text of " + std::to_string(kIdLength) +
                " characters; kept " + (target->empty() ? std::string("no id") : "\"" + *target + "\""));
      all = false;
      continue;
    }
    *target = value.get<std::string>();
  }
  for (const Named& n : kIds) {
    // An id that is still empty is logged but does not affect the result: an empty "GPGSIds"
    // object logs the unset ids and returns true.
    if (n.value->empty()) log.Write(std::string("game config: GPGSIds.") + n.name + " is not set");
  }
  return all;
}

bool GPGSIds::ApplyFile(const std::filesystem::path& file, platform::Log& log) {
  std::string text, why;
  if (!platform::ReadTextFile(file, text, why)) {
    // This path never reaches Apply, so it has to mark the attempt as made itself; the invalid
    // JSON path below does the same.
    loaded_ = true;
    log.Write("game config: cannot read " + file.string() + ": it " + why + "; games-service ids unchanged");
    return false;
  }
  // With exceptions off, bad JSON comes back as a discarded value, which the next check turns into
  // a log line.
  nlohmann::json config = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (config.is_discarded()) {
    loaded_ = true;
    log.Write("game config: " + file.string() + " is not valid JSON; games-service ids unchanged");
    return false;
  }
  return Apply(config, log);
}

void GPGSIds::EnsureLoaded() {
  // Without a current engine loaded_ stays false, so a later call can still load; after one
  // attempt the call returns at once.
  if (loaded_ || !platform::Engine::HasCurrent()) return;
  platform::Engine& e = platform::engine();
  ApplyFile(e.resources.Root() / "config" / "game.json", e.log);
}

// Gives a pointer to the live string, so later loads show through it. Null means an unknown name;
// a known id that is not set gives an empty string.
const std::string* GPGSIds::ByName(const std::string& name) {
  for (const Named& n : kIds) {
    if (name == n.name) return n.value;
  }
  return nullptr;
}

void GPGSIds::Clear() {
  for (const Named& n : kIds) n.value->clear();
  // Lets the next EnsureLoaded read the file again.
  loaded_ = false;
}
