// The recording games service.
#include "platform/services/RecordingGamesService.h"

#include <utility>

namespace platform {

void RecordingGamesService::ReportProgress(const std::string& achievementId, double progress,
                                           Completion done) {
  reports.push_back({Report::Kind::Progress, achievementId, progress, 0, std::move(done)});
}

void RecordingGamesService::ReportScore(std::int64_t score, const std::string& boardId, Completion done) {
  reports.push_back({Report::Kind::Score, boardId, 0.0, score, std::move(done)});
}

void RecordingGamesService::CompleteAll(bool success) {
  const std::size_t n = reports.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (reports[i].answered) continue;
    reports[i].answered = true;
    Completion done = reports[i].done;  // the vector may grow while it runs
    if (done) done(success);
  }
}

std::vector<std::string> RecordingGamesService::ProgressIds() const {
  std::vector<std::string> out;
  for (const auto& r : reports) {
    if (r.kind == Report::Kind::Progress) out.push_back(r.id);
  }
  return out;
}

std::vector<std::int64_t> RecordingGamesService::Scores(const std::string& boardId) const {
  std::vector<std::int64_t> out;
  for (const auto& r : reports) {
    if (r.kind == Report::Kind::Score && r.id == boardId) out.push_back(r.score);
  }
  return out;
}

}  // namespace platform
