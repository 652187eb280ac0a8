// The games-service client as the scripts see it: activation, silent and interactive sign-in,
// the service's own achievements and leaderboards screens, achievement progress, leaderboard
// scores, score loads and user profiles. Every request is answered later, on the main loop
// (never inside the call), through the handler it was given; an empty handler is allowed and
// the answer is then dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class SignInStatus { Success, InternalError, Canceled };

const char* SignInStatusName(SignInStatus status);

// Where a score load starts: the best scores, or the rows around the signed-in player.
enum class LeaderboardStart { TopScores, PlayerCentered };
enum class LeaderboardCollection { Public };
enum class LeaderboardTimeSpan { AllTime };

struct ScoreEntry {
  std::int64_t value = 0;
  std::string userId;
  int rank = 0;  // 1 for the best
};

struct LeaderboardScores {
  std::string boardId;
  // In rank order, at most the row count asked for. Empty when there is nothing to give
  // (signed out, an unknown board, a board with no scores).
  std::vector<ScoreEntry> scores;
  // The signed-in player's own entry; absent when the player has none or nobody is signed in.
  std::optional<ScoreEntry> playerScore;
};

struct UserProfile {
  std::string id;
  std::string userName;
};

struct ScoreLoad {
  std::string boardId;
  LeaderboardStart start = LeaderboardStart::TopScores;
  int rowCount = 10;
  LeaderboardCollection collection = LeaderboardCollection::Public;
  LeaderboardTimeSpan timeSpan = LeaderboardTimeSpan::AllTime;
};

class GamesService {
 public:
  using Completion = std::function<void(bool success)>;
  using SignInHandler = std::function<void(SignInStatus status)>;
  using ScoresHandler = std::function<void(const LeaderboardScores& scores)>;
  using ProfilesHandler = std::function<void(const std::vector<UserProfile>& profiles)>;

  virtual ~GamesService() = default;

  // Makes the client the game's social back end; done once at start, before any sign-in.
  virtual void Activate() = 0;
  // Signs in without asking the player; answers cancelled when that is not possible.
  virtual void SignInSilently(SignInHandler done) = 0;
  // Asks the player to sign in, with the service's own dialog.
  virtual void SignInInteractively(SignInHandler done) = 0;
  // The service's own screens, over the game.
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;

  // Progress in percent; 100 unlocks.
  virtual void ReportProgress(const std::string& achievementId, double progress, Completion done) = 0;
  // A score for a board; what the number means (points, milliseconds) is the board's business.
  virtual void ReportScore(std::int64_t score, const std::string& boardId, Completion done) = 0;
  virtual void LoadScores(const ScoreLoad& load, ScoresHandler done) = 0;
  // The profiles of the identifiers, in the order asked. Identifiers the service does not know
  // are left out, so fewer profiles may come back than were asked for.
  virtual void LoadUsers(const std::vector<std::string>& userIds, ProfilesHandler done) = 0;
};

}  // namespace platform
