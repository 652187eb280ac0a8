// Reading and checking the online table's address and codes.
#include "highscores/HighscoreSettings.h"

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/TextFile.h"
#include "server/ScoreServer.h"

namespace {

bool IsCodeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A value of the wrong type reads as empty, just like a missing key, so a number under "webURL"
// counts as no address at all.
std::string StringOr(const nlohmann::json& config, const char* key) {
  if (!config.is_object()) return {};
  auto it = config.find(key);
  if (it == config.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// A configuration file's object; a missing file is an empty object, a bad one a log line.
nlohmann::json ReadConfig(const std::filesystem::path& file, bool mustExist, platform::Log& log) {
  std::string text, why;
  if (!platform::ReadTextFile(file, text, why)) {
    // A missing user file is the usual case; anything else in its place is worth a line.
    if (mustExist || why != "does not exist")
      log.Write("highscores: cannot read " + file.string() + ": it " + why);
    return nlohmann::json::object();
  }
  // With exceptions turned off, bad syntax yields a discarded value, which is not an object
  // either. Broken text and a valid array therefore end in the same log line.
  nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
  if (!config.is_object()) {
    log.Write("highscores: " + file.string() + " is not a JSON object; its values are not used");
    return nlohmann::json::object();
  }
  return config;
}

}  // namespace

bool HighscoreSettings::IsWebURL(std::string_view s) {
  const bool web = s.starts_with("http://") || s.starts_with("https://");
  const std::size_t hostStart = s.find("://") + 3;
  // A host, then a path that ends in "/lb/"; no spaces, controls, query or fragment.
  if (!web || !s.ends_with("/lb/") || s.size() < hostStart + 5) return false;
  if (s[hostStart] == '/') return false;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // The cast matters where char is signed: bytes from 0x80 up would be negative there. The range
    // leaves printable ASCII only, so a host with accented letters is refused.
    if (u <= 0x20 || u >= 0x7F || c == '?' || c == '#' || c == '\\') return false;
  }
  return true;
}

bool HighscoreSettings::IsPrivateCode(std::string_view s) {
  if (s.size() != 44) return false;
  for (char c : s) {
    if (!IsCodeChar(c)) return false;
  }
  return true;
}

bool HighscoreSettings::IsPublicCode(std::string_view s) {
  if (s.size() != 24) return false;
  for (char c : s) {
    if (!IsLowerHex(c)) return false;
  }
  return true;
}

HighscoreSettings HighscoreSettings::Make(std::string webURL, std::string privateCode, std::string publicCode,
                                          platform::Log& log) {
  HighscoreSettings s;
  s.webURL = std::move(webURL);
  s.privateCode = std::move(privateCode);
  s.publicCode = std::move(publicCode);
  // Masked before anything can print them, well formed or not.
  log.AddSecret(s.privateCode);
  log.AddSecret(s.publicCode);
  if (!IsWebURL(s.webURL)) {
    log.Write("highscores: webURL is not an http(s) address ending in \"/lb/\"; the online table is off");
  } else if (!IsPrivateCode(s.privateCode)) {
    log.Write(
        "highscores: privateCode is not 44 characters of A-Z, a-z, 0-9, \"-\" and \"_\"; the online table is "
        "off");
  } else if (!IsPublicCode(s.publicCode)) {
    log.Write("highscores: publicCode is not 24 lowercase hexadecimal digits; the online table is off");
  } else {
    // The only place usable becomes true. After a failed check the values stay in the struct as
    // given, so callers must test usable and not whether the strings are empty.
    s.usable = true;
  }
  return s;
}

bool HighscoreSettings::ConfiguresNoAddress(const nlohmann::json& config) {
  // Only an empty result leads Load to the game's own table. A malformed address still counts as
  // configured, so it turns the online table off and no local server starts.
  return StringOr(config, "webURL").empty();
}

HighscoreSettings HighscoreSettings::FromConfig(const nlohmann::json& config, platform::Log& log) {
  return Make(StringOr(config, "webURL"), StringOr(config, "privateCode"), StringOr(config, "publicCode"),
              log);
}

const HighscoreSettings& HighscoreSettings::Of(const platform::Engine& engine) {
  // Static because a reference to it is returned, so callers get a valid object even before
  // anything is installed.
  static const HighscoreSettings kNone;
  const HighscoreSettings* s = engine.Service<HighscoreSettings>();
  return s != nullptr ? *s : kNone;
}

void HighscoreSettings::Install(platform::Engine& engine, HighscoreSettings settings) {
  engine.SetService<HighscoreSettings>(std::make_shared<HighscoreSettings>(std::move(settings)));
}

void HighscoreSettings::Load(platform::Engine& engine, const std::filesystem::path& shippedConfig,
                             const std::filesystem::path& dataDir) {
  nlohmann::json config = ReadConfig(shippedConfig, true, engine.log);
  if (!dataDir.empty()) {
    const nlohmann::json user = ReadConfig(dataDir / "game.json", false, engine.log);
    for (const char* key : {"webURL", "privateCode", "publicCode"}) {
      // Merged key by key: a user file with only "publicCode" keeps the shipped address and
      // private code, while an empty "webURL" there overrides the shipped one and selects the
      // game's own table. The contains test is required, since operator[] on a const object must
      // not be given a missing key.
      if (user.contains(key)) config[key] = user[key];
    }
  }
  if (!ConfiguresNoAddress(config)) {
    Install(engine, FromConfig(config, engine.log));
    return;
  }
  // No outside table: run our own on 127.0.0.1, its store and codes in the data folder.
  if (dataDir.empty()) {
    engine.log.Write(
        "highscores: no webURL configured and no data folder for our own table; the online table is off");
    // Default settings have usable false, so Highscores sends no request.
    Install(engine, {});
    return;
  }
  scores::EmbeddedScores embedded;
  std::string error;
  std::unique_ptr<scores::ScoreServer> server = scores::StartEmbedded(dataDir, embedded, error);
  if (server == nullptr) {
    engine.log.Write("highscores: our own score table did not start: " + error + "; the online table is off");
    Install(engine, {});
    return;
  }
  // Registered before the notice is written, though it never holds a code.
  HighscoreSettings settings = Make(embedded.webURL, embedded.privateCode, embedded.publicCode, engine.log);
  if (!embedded.notice.empty()) engine.log.Write("highscores: " + embedded.notice);
  // The engine takes over ownership here; otherwise the server would be destroyed when this
  // function returns.
  engine.SetService<scores::ScoreServer>(std::shared_ptr<scores::ScoreServer>(std::move(server)));
  Install(engine, std::move(settings));
}
