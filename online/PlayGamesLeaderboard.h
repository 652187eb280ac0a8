// The games service's highscore board inside the game's own pages: the top entries, numbered,
// with their scores; a button that uploads the stored highscore when the board holds a lower
// score for the player; and, on activation while signed in, the run's score and jump count
// reported to their boards.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class PlayGamesLeaderboard : public platform::GameScript {
 public:
  struct RunValues {
    std::int64_t score = 0;
    std::int64_t jumps = 0;
  };

  // Column 1 (rank and name) and column 2 (score) of each row; as many rows as names.
  std::vector<platform::Ref<platform::Text>> leaderboardNames;
  std::vector<platform::Ref<platform::Text>> leaderboardScores;
  platform::Ref<platform::GameObject> uploadHighscoreButton;
  // The run whose values an activation reports, read when activated; set by a scene that holds
  // a run (the death screen). Empty, or giving nothing, where there is no run: a page of the
  // main menu only shows the board.
  std::function<std::optional<RunValues>()> currentRun;

  void OnActivated() override;

  void RefreshLeaderboard();
  void UploadHighscore();
  // Right after a sign-in: reports the stored best when the board has no entry of the player's
  // or a lower one (a best made while signed out), then refreshes the board.
  void ReportStoredBest();

  const char* TypeName() const override { return "PlayGamesLeaderboard"; }
};
