// Reading the achievements' and boards' names and descriptions.
#include "online/GamesCatalogue.h"

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "online/GPGSIds.h"
#include "platform/core/Log.h"

namespace {

// Turns a JSON file into the two lists of definitions that the games service's screens use.
// ReadGamesCatalogue parses the file and walks two arrays; IdOf gives each entry's configured id,
// or logs a reason and gives an empty string, which tells the loops to skip the entry. TextOf
// reads a missing value and one of the wrong type alike as empty text.
std::string TextOf(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The configured id of an entry, or empty (with a log line) when it has none.
std::string IdOf(const nlohmann::json& entry, const std::filesystem::path& file, platform::Log& log) {
  const std::string name = entry.is_object() ? TextOf(entry, "id") : std::string();
  const std::string* id = GPGSIds::ByName(name);
  const std::string where = "games catalogue " + file.filename().string() + ": ";
  // Two different failures: a null pointer is an unknown name, a pointer to an empty string is a
  // known name without an id. The null test must come first because the next one dereferences the
  // pointer.
  if (id == nullptr) {
    log.Write(where + "\"" + name + "\" is not an achievement or board of this game; left out");
    return "";
  }
  if (id->empty()) {
    log.Write(where + name + " has no configured id; left out");
    return "";
  }
  if (TextOf(entry, "name").empty()) {
    log.Write(where + name + " has no name; left out");
    return "";
  }
  return *id;
}

}  // namespace

GamesCatalogue ReadGamesCatalogue(const std::filesystem::path& file, platform::Log& log) {
  GamesCatalogue out;
  std::ifstream in(file);
  if (!in) {
    log.Write("games catalogue: cannot read " + file.string() + "; the service's screens show ids");
    return out;
  }
  // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
  // next check catches it too.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    log.Write("games catalogue: " + file.string() + " is not a JSON object; the service's screens show ids");
    return out;
  }
  if (auto a = doc.find("achievements"); a != doc.end() && a->is_array()) {
    for (const nlohmann::json& entry : *a) {
      const std::string id = IdOf(entry, file, log);
      if (id.empty()) continue;
      // The entry is an object here, since IdOf found a non-empty name in it. Only a JSON true
      // counts: 1 or "true" gives false.
      const auto inc = entry.find("incremental");
      out.achievements.push_back({id, TextOf(entry, "name"), TextOf(entry, "description"),
                                  inc != entry.end() && inc->is_boolean() && inc->get<bool>()});
    }
  }
  if (auto b = doc.find("boards"); b != doc.end() && b->is_array()) {
    for (const nlohmann::json& entry : *b) {
      const std::string id = IdOf(entry, file, log);
      if (id.empty()) continue;
      const std::string format = TextOf(entry, "format");
      // A missing or unknown format becomes "points" without a log line.
      out.boards.push_back({id, TextOf(entry, "name"), format == "milliseconds" ? format : "points"});
    }
  }
  return out;
}
