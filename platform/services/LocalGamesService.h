// The games service we ship: achievements and leaderboard scores kept in a small SQLite file
// beside the preferences. Every report that could be kept is answered with success, on the
// main loop at the next frame's input step, as a remote service would answer later; a report
// that is malformed or could not be written is answered with failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/GamesService.h"

struct sqlite3;

namespace platform {

class Log;

class LocalGamesService : public GamesService, public EngineSystem {
 public:
  // Opens (or creates, with its folders) the file. A file that is not ours or is damaged is
  // renamed "<name>.damaged-<UTC timestamp>" and a fresh one made; when no file can be used the
  // service keeps its records in memory for this launch. Either case is one line in the log.
  // Never null.
  static std::unique_ptr<LocalGamesService> Open(const std::filesystem::path& file, Log* log);
  // Records in memory only; for tests and launches without a data folder.
  static std::unique_ptr<LocalGamesService> InMemory(Log* log);
  // games.sqlite in the folder of the preference store's file.
  static std::filesystem::path BesidePreferences(const std::filesystem::path& preferencesFile);

  ~LocalGamesService() override;
  LocalGamesService(const LocalGamesService&) = delete;
  LocalGamesService& operator=(const LocalGamesService&) = delete;

  void ReportProgress(const std::string& achievementId, double progress, Completion done) override;
  void ReportScore(std::int64_t score, const std::string& boardId, Completion done) override;

  // Answers the reports made before this call. The engine calls it at each frame's input step.
  void DeliverCompletions();
  void OnInput() override { DeliverCompletions(); }
  std::size_t PendingCompletions() const { return pending_.size(); }

  // What has been kept: an achievement's best progress, and a board's scores.
  std::optional<double> Progress(const std::string& achievementId) const;
  std::map<std::string, double> Achievements() const;
  std::optional<std::int64_t> BestScore(const std::string& boardId) const;
  std::vector<std::int64_t> Scores(const std::string& boardId) const;

  bool IsInMemory() const { return inMemory_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  LocalGamesService(sqlite3* db, std::filesystem::path file, bool inMemory, Log* log);
  void Answer(Completion done, bool success);
  void Report(const std::string& line) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  bool inMemory_ = false;
  Log* log_ = nullptr;
  std::vector<std::pair<Completion, bool>> pending_;
  std::vector<std::pair<Completion, bool>> delivering_;
};

// Opens the service at `file` (or in memory when `file` is empty) and installs it on the engine
// as its GamesService and as a system, so answers arrive at each frame's input step.
std::shared_ptr<LocalGamesService> InstallLocalGamesService(Engine& engine,
                                                            const std::filesystem::path& file);

}  // namespace platform
