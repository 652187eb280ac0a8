// Loading and showing the highscore board, reporting a run, uploading the stored highscore.
#include "online/PlayGamesLeaderboard.h"

#include <limits>
#include <memory>
#include <string>

#include "keys/Keys.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "platform/core/Engine.h"
#include "platform/services/GamesService.h"
#include "platform/ui/Graphic.h"

namespace {

// Reports scores and fills the board's rows from replies that arrive later. An activation reports
// the current run when signed in, then RefreshLeaderboard loads the top scores; that reply writes
// the score column and requests the users' profiles, whose reply writes the name column. A second,
// independent load of the player's own entry decides whether the upload button appears.
// UploadHighscore sends the stored value and starts the same refresh again.
void LogSubmitted(bool) {
  if (platform::Engine::HasCurrent()) platform::engine().log.Write("submitted shit");
}

// The stored highscore as a board takes it: truncated; a stored value that is not a number
// counts as 0 and one beyond the board's range as its end, instead of an undefined conversion.
std::int64_t WholeScore(float stored) {
  if (!(stored == stored)) return 0;
  // The bound lies just below 2^63, about 9.223e18. Comparing with the int64 maximum itself would
  // not do: as a float it rounds up to 2^63, which no longer fits the integer.
  if (stored >= 9.2e18f) return std::numeric_limits<std::int64_t>::max();
  if (stored <= -9.2e18f) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(stored);
}

platform::GamesService* Service() {
  return platform::engine().Service<platform::GamesService>();
}

}  // namespace

void PlayGamesLeaderboard::OnActivated() {
  platform::GamesService* service = Service();
  if (service == nullptr) return;
  // Testing currentRun first matters, as calling an empty std::function throws. While signed out
  // the run is not even read.
  if (PlayGamesManager::playServices && currentRun) {
    if (std::optional<RunValues> run = currentRun()) {
      service->ReportScore(run->score, GPGSIds::leaderboard_highest_score, LogSubmitted);
      service->ReportScore(run->jumps, GPGSIds::leaderboard_most_jumps_in_one_run, LogSubmitted);
    }
  }
  // Runs whether or not a run was reported, so a page without a run still loads the board.
  RefreshLeaderboard();
}

void PlayGamesLeaderboard::RefreshLeaderboard() {
  platform::GamesService* service = Service();
  if (service == nullptr) return;
  // Replies may come after the page (or its scene) is gone; they then change nothing.
  platform::Ref<PlayGamesLeaderboard> self(this);

  platform::ScoreLoad top{GPGSIds::leaderboard_highest_score, platform::LeaderboardStart::TopScores,
                          static_cast<int>(leaderboardNames.size())};
  service->LoadScores(top, [self](const platform::LeaderboardScores& data) {
    PlayGamesLeaderboard* board = self.Get();
    platform::GamesService* s = Service();
    if (board == nullptr || s == nullptr || data.scores.empty()) return;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < data.scores.size(); ++i) {
      ids.push_back(data.scores[i].userId);
      if (i < board->leaderboardScores.size()) {
        if (platform::Text* t = board->leaderboardScores[i].Get())
          t->text = std::to_string(data.scores[i].value);
      }
    }
    s->LoadUsers(ids, [self](const std::vector<platform::UserProfile>& profiles) {
      PlayGamesLeaderboard* b = self.Get();
      if (b == nullptr) return;
      for (std::size_t i = 0; i < profiles.size() && i < b->leaderboardNames.size(); ++i) {
        if (platform::Text* t = b->leaderboardNames[i].Get())
          t->text = std::to_string(i + 1) + ". " + profiles[i].userName;
      }
    });
  });

  // What the button would report: the stored best as the board takes it, a whole number, so a
  // best of 250.7 is level with the 250 a press has put there.
  const std::int64_t h = WholeScore(engine().prefs().ReadFloat(saved::kHighScore, 0.0f));
  platform::ScoreLoad own{GPGSIds::leaderboard_highest_score, platform::LeaderboardStart::PlayerCentered, 1};
  service->LoadScores(own, [self, h](const platform::LeaderboardScores& data) {
    PlayGamesLeaderboard* board = self.Get();
    if (board == nullptr || !data.playerScore) return;
    const std::int64_t v = data.playerScore->value;
    if (v == 0) return;
    if (h > v) {
      if (platform::GameObject* button = board->uploadHighscoreButton.Get()) button->SetActive(true);
    }
  });
}

void PlayGamesLeaderboard::ReportStoredBest() {
  platform::GamesService* service = Service();
  if (service == nullptr) return;
  platform::Ref<PlayGamesLeaderboard> self(this);
  const std::int64_t best = WholeScore(engine().prefs().ReadFloat(saved::kHighScore, 0.0f));
  platform::ScoreLoad own{GPGSIds::leaderboard_highest_score, platform::LeaderboardStart::PlayerCentered, 1};
  service->LoadScores(own, [self, best](const platform::LeaderboardScores& data) {
    PlayGamesLeaderboard* board = self.Get();
    platform::GamesService* s = Service();
    if (board == nullptr || s == nullptr) return;
    const bool behind = best > 0 && (!data.playerScore || data.playerScore->value < best);
    if (!behind) return board->RefreshLeaderboard();
    // The board is refreshed once it holds the best, so the upload button does not come up for
    // a score already on its way.
    s->ReportScore(best, GPGSIds::leaderboard_highest_score, [self](bool ok) {
      LogSubmitted(ok);
      if (PlayGamesLeaderboard* b = self.Get()) b->RefreshLeaderboard();
    });
  });
}

void PlayGamesLeaderboard::UploadHighscore() {
  platform::GamesService* service = Service();
  if (service != nullptr) {
    const std::int64_t best = WholeScore(engine().prefs().ReadFloat(saved::kHighScore, 0.0f));
    service->ReportScore(best, GPGSIds::leaderboard_highest_score, LogSubmitted);
  }
  // Hidden even when there is no service to report to. The refresh that follows can show it again
  // if the board still holds a lower score.
  if (platform::GameObject* button = uploadHighscoreButton.Get()) button->SetActive(false);
  RefreshLeaderboard();
}
