// The game's configuration file (assets/config/game.json and the user's): the games-service ids
// and the online table's settings, each read from the same file.
#include <nlohmann/json.hpp>

#include "fuzz/FuzzTarget.h"
#include "highscores/HighscoreSettings.h"
#include "online/GPGSIds.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json j = nlohmann::json::parse(sparkbot::fuzz::Text(data, size), nullptr, false);
  if (j.is_discarded()) return 0;
  platform::Log log;
  GPGSIds::Apply(j, log);
  HighscoreSettings::FromConfig(j, log);
  HighscoreSettings::ConfiguresNoAddress(j);
  GPGSIds::Clear();
  return 0;
}
