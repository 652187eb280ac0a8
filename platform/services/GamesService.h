// The games-service client as the scripts see it: achievement progress and leaderboard scores,
// each answered later, on the main loop, with a success flag. Sign-in, score loads and the
// service's own screens join this interface when the scripts that need them are written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class GamesService {
 public:
  using Completion = std::function<void(bool success)>;

  virtual ~GamesService() = default;

  // Progress in percent; 100 unlocks. `done` may be empty.
  virtual void ReportProgress(const std::string& achievementId, double progress, Completion done) = 0;
  // A score for a board; what the number means (points, milliseconds) is the board's business.
  virtual void ReportScore(std::int64_t score, const std::string& boardId, Completion done) = 0;
};

}  // namespace platform
