// Where the online highscore table lives and the two codes that open it: the base address
// (ending in "/lb/"), the private write code (44 characters of A-Z, a-z, 0-9, "-" and "_") and
// the public read code (24 lowercase hexadecimal digits). They are settings of the build, read
// from the "webURL", "privateCode" and "publicCode" of assets/config/game.json, or made by the
// score server the game runs itself when no address is configured.
//
// The codes are secrets: once known they are masked in every log line, and no message ever
// quotes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform {
class Engine;
class Log;
}  // namespace platform

struct HighscoreSettings {
  std::string webURL;
  std::string privateCode;
  std::string publicCode;
  // All three are well formed; without that the table sends no request at all.
  bool usable = false;

  static bool IsWebURL(std::string_view s);
  static bool IsPrivateCode(std::string_view s);
  static bool IsPublicCode(std::string_view s);

  // Checks the three values, registers the codes as log secrets and logs one line for the
  // first malformed value (naming the setting, never its value).
  static HighscoreSettings Make(std::string webURL, std::string privateCode, std::string publicCode,
                                platform::Log& log);

  // The three values of a configuration, checked as Make does.
  static HighscoreSettings FromConfig(const nlohmann::json& config, platform::Log& log);
  // An absent or empty "webURL": the game runs its own table.
  static bool ConfiguresNoAddress(const nlohmann::json& config);

  // The settings a launch uses: assets/config/game.json, with the values of a "game.json" in
  // the data folder over it (when there is one). Installed on the engine either way. With no
  // webURL, the game's own score server starts in-process (kept as the engine's
  // scores::ScoreServer service) with its store and codes in the data folder.
  static void Load(platform::Engine& engine, const std::filesystem::path& shippedConfig,
                   const std::filesystem::path& dataDir);

  // The engine's settings (a service); empty and unusable until installed.
  static const HighscoreSettings& Of(const platform::Engine& engine);
  static void Install(platform::Engine& engine, HighscoreSettings settings);
};
