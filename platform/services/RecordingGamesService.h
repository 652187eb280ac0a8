// A games service for tests: records every report and answers only when the test says so,
// so a test decides when (and whether) a completion arrives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/GamesService.h"

namespace platform {

class RecordingGamesService : public GamesService {
 public:
  struct Report {
    enum class Kind { Progress, Score } kind;
    std::string id;          // achievement or board
    double progress = 0.0;   // Progress reports
    std::int64_t score = 0;  // Score reports
    Completion done;
    bool answered = false;
  };

  void ReportProgress(const std::string& achievementId, double progress, Completion done) override;
  void ReportScore(std::int64_t score, const std::string& boardId, Completion done) override;

  // Answers every report not yet answered, oldest first. Reports made by a completion wait
  // for the next call.
  void CompleteAll(bool success);

  // The ids of the progress reports, and the scores of one board, in the order they came.
  std::vector<std::string> ProgressIds() const;
  std::vector<std::int64_t> Scores(const std::string& boardId) const;

  std::vector<Report> reports;
};

}  // namespace platform
