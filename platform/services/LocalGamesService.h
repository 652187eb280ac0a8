// The games service we ship: local player profiles, with each profile's achievements and
// leaderboard scores, kept in a small SQLite file beside the preferences. A silent sign-in
// takes the profile used last (cancelled when there is none); an interactive one opens the
// service's sign-in dialog, where the player picks a profile or types a new name. Reports
// count for the signed-in profile and are refused while nobody is signed in. Every answer
// comes on the main loop at the next frame's input step, as a remote service would answer
// later. The dialog and the achievements and leaderboards screens are drawn by the game
// (LocalGamesScreens); the service decides what they show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Engine.h"
#include "platform/services/GamesService.h"

struct sqlite3;

namespace platform {

class Log;

struct AchievementDefinition {
  std::string id;
  std::string name;
  std::string description;
  bool incremental = false;  // shows its progress while locked
};

struct BoardDefinition {
  std::string id;
  std::string name;
  // How a score reads: "points", or "milliseconds" shown as a duration.
  std::string format = "points";
};

// One achievement as the signed-in profile stands with it.
struct AchievementView {
  AchievementDefinition definition;
  double progress = 0.0;                   // percent
  std::optional<std::int64_t> unlockedAt;  // seconds since 1970, when unlocked
};

struct BoardRow {
  int rank = 0;
  std::string name;
  std::int64_t value = 0;
};

struct BoardView {
  BoardDefinition definition;
  std::vector<BoardRow> top;         // at most kBoardRows
  std::optional<BoardRow> ownEntry;  // the signed-in profile's rank and best
};

// The service's screens, drawn by the game in its own style over whatever scene is shown.
class LocalGamesScreens {
 public:
  virtual ~LocalGamesScreens() = default;
  // The sign-in dialog. `profiles` lists the known profile names, the one used last first.
  // `chosen` is called once: with the name picked or typed, or empty when the player backs out
  // (or the dialog goes with its scene).
  virtual void ShowSignIn(const std::vector<std::string>& profiles,
                          std::function<void(std::optional<std::string> name)> chosen) = 0;
  virtual void ShowAchievements(const std::string& player,
                                const std::vector<AchievementView>& achievements) = 0;
  virtual void ShowLeaderboards(const std::string& player, const std::vector<BoardView>& boards) = 0;
  // A short notice that an achievement has just been unlocked.
  virtual void ShowUnlocked(const AchievementView& achievement) = 0;
};

class LocalGamesService : public GamesService, public EngineSystem {
 public:
  static constexpr int kBoardRows = 10;
  static constexpr std::size_t kNameLength = 16;  // characters

  // Opens (or creates, with its folders) the file. A file that is not ours or is damaged is
  // renamed "<name>.damaged-<UTC timestamp>" and a fresh one made; a file of the first layout
  // (no profiles) is carried over, its records given to a profile named "Player". When no
  // file can be used the service keeps its records in memory for this launch. Each of these
  // is one line in the log. Never null.
  static std::unique_ptr<LocalGamesService> Open(const std::filesystem::path& file, Log* log);
  // Records in memory only; for tests and launches without a data folder.
  static std::unique_ptr<LocalGamesService> InMemory(Log* log);
  // games.sqlite in the folder of the preference store's file.
  static std::filesystem::path BesidePreferences(const std::filesystem::path& preferencesFile);

  ~LocalGamesService() override;
  LocalGamesService(const LocalGamesService&) = delete;
  LocalGamesService& operator=(const LocalGamesService&) = delete;

  // The names and descriptions the screens show. Achievements and boards without one are
  // shown by their id.
  void Define(std::vector<AchievementDefinition> achievements, std::vector<BoardDefinition> boards);
  // Null: no screens (the interactive sign-in is then cancelled, the screens stay closed).
  void SetScreens(LocalGamesScreens* screens) { screens_ = screens; }

  // --- GamesService ---
  void Activate() override;
  void SignInSilently(SignInHandler done) override;
  void SignInInteractively(SignInHandler done) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;
  void ReportProgress(const std::string& achievementId, double progress, Completion done) override;
  void ReportScore(std::int64_t score, const std::string& boardId, Completion done) override;
  void LoadScores(const ScoreLoad& load, ScoresHandler done) override;
  void LoadUsers(const std::vector<std::string>& userIds, ProfilesHandler done) override;

  // Answers the requests made before this call. The engine calls it at each frame's input step.
  void DeliverCompletions();
  void OnInput() override { DeliverCompletions(); }
  std::size_t PendingCompletions() const { return pending_.size(); }

  // A profile name as the dialog would take it: trimmed; empty when it is not acceptable
  // (nothing left, longer than kNameLength characters, control characters, broken UTF-8).
  static std::string CleanName(const std::string& typed);

  // --- what has been kept, for the signed-in profile ---
  bool Activated() const { return activated_; }
  std::optional<std::string> Player() const;
  std::vector<std::string> Profiles() const;  // the one used last first
  std::optional<double> Progress(const std::string& achievementId) const;
  std::map<std::string, double> Achievements() const;
  std::optional<std::int64_t> BestScore(const std::string& boardId) const;
  std::vector<std::int64_t> Scores(const std::string& boardId) const;
  std::vector<AchievementView> AchievementViews() const;
  BoardView Board(const BoardDefinition& board) const;
  // Everything above as one object, for the scenario driver.
  nlohmann::json State() const;

  bool IsInMemory() const { return inMemory_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  LocalGamesService(sqlite3* db, std::filesystem::path file, bool inMemory, Log* log);
  void Later(std::function<void()> answer);
  void Answer(Completion done, bool success);
  void Report(const std::string& line) const;
  // Signs in as the named profile, making it if new; false (with a log line) when it cannot be kept.
  bool SignInAs(const std::string& name);
  std::optional<std::int64_t> LastProfile() const;
  std::string NameOf(std::int64_t profile) const;
  const AchievementDefinition* Definition(const std::string& id) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  bool inMemory_ = false;
  Log* log_ = nullptr;
  bool activated_ = false;
  bool dialogOpen_ = false;
  std::optional<std::int64_t> profile_;  // the signed-in profile
  LocalGamesScreens* screens_ = nullptr;
  std::vector<AchievementDefinition> achievements_;
  std::vector<BoardDefinition> boards_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> delivering_;
};

// The user id the local service gives a profile.
std::string LocalUserId(std::int64_t profile);

// Opens the service at `file` (or in memory when `file` is empty) and installs it on the engine
// as its GamesService and as a system, so answers arrive at each frame's input step.
std::shared_ptr<LocalGamesService> InstallLocalGamesService(Engine& engine,
                                                            const std::filesystem::path& file);

}  // namespace platform
