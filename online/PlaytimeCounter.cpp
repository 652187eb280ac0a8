// Saving and reporting the play time.
#include "online/PlaytimeCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "keys/Keys.h"
#include "online/GPGSIds.h"
#include "platform/core/Engine.h"
#include "platform/services/GamesService.h"

void PlaytimeCounter::OnCreated() {
  GPGSIds::EnsureLoaded();
  platform::Engine& e = engine();
  if (e.FindAllWithTag("PlaytimeCounter").size() >= 2) e.Remove(gameObject);
  e.KeepAcrossLoads(gameObject);
}

void PlaytimeCounter::SavePlaytime(float Timer) {
  platform::Engine& e = platform::engine();
  auto& prefs = e.prefs();
  prefs.WriteFloat(saved::kPlaytime, prefs.ReadFloat(saved::kPlaytime, 0.0f) + Timer);
  playtimeThisSession = playtimeThisSession + Timer;

  GPGSIds::EnsureLoaded();
  platform::GamesService* service = e.Service<platform::GamesService>();
  if (service == nullptr) {
    e.log.Write("no games service: the play time is not reported");
    return;
  }
  // The board counts milliseconds but is fed whole seconds.
  // A play time beyond what the board holds reports the most it holds; one that is not a
  // number reports nothing played.
  constexpr double kMaxSeconds = static_cast<double>(INT64_MAX / 1000 / 2);
  const double seconds = std::trunc(static_cast<double>(playtimeThisSession));
  const double held = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -kMaxSeconds, kMaxSeconds);
  const auto score = static_cast<std::int64_t>(held) * 1000;
  service->ReportScore(score, GPGSIds::leaderboard_longest_session, [](bool) {
    if (platform::Engine::HasCurrent()) platform::engine().log.Write("submitted shit");
  });
}
