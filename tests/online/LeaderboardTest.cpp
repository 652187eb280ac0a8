// The highscore board display with a recording service: rows filled from the two replies, the
// upload button's rule, the run's reports on activation, and what a signed-out player sees.
#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "tests/online/OnlineFixture.h"

namespace sparkbot::test {
namespace {

// Checks a board display against the scores and profiles held by the recording service. A test
// stores a highscore and fills the service's board before it calls MakeBoard, because activating
// the display starts two loads at once: the top scores, then the player's own entry. Replies
// arrive at later frames, and the top scores lead on to a profile load for the names, so tests run
// a few frames before they read rows or the button. Score reports stay in the service's list to be
// read or answered.
class LeaderboardTest : public OnlineFixture {
 protected:
  // Signs in the service alone, which lets its loads answer. PlayGamesManager::playServices is a
  // separate flag that decides whether activation reports a run.
  LeaderboardTest() {
    service->signedIn = true;
    service->playerId = "me";
    service->userNames = {{"ada", "Ada"}, {"bob", "Bob"}, {"me", "Me"}};
  }
  void Board(std::vector<platform::ScoreEntry> entries) {
    service->boards[GPGSIds::leaderboard_highest_score] = std::move(entries);
  }
};

TEST_F(LeaderboardTest, ThreeEntriesOnTenRowsNumberTheirRowsAndLeaveTheRest) {
  Board({{180, "me"}, {420, "ada"}, {300, "bob"}});
  PlayGamesLeaderboard* board = MakeBoard(10);
  Frames(3);  // the loads, then the profiles
  std::vector<std::string> names = Column(board, true);
  std::vector<std::string> scores = Column(board, false);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"1. Ada", "2. Bob", "3. Me", "name 3"}));
  EXPECT_EQ(std::vector<std::string>(scores.begin(), scores.begin() + 4),
            (std::vector<std::string>{"420", "300", "180", "score 3"}));
  EXPECT_EQ(names[9], "name 9");
  ASSERT_FALSE(service->calls.empty());
  EXPECT_EQ(service->calls[0].load.rowCount, 10) << "as many rows as the display has";
}

// Shown only when the stored highscore, as the button would report it (a whole number), beats a
// non-zero board entry; a refresh never hides it.
TEST_F(LeaderboardTest, UploadButtonRule) {
  // The stored value is cut to a whole number before it is compared: 180.5 becomes 180 and does
  // not beat 180, while 181.5 becomes 181 and does. With a zero entry, or none of the player's
  // own, the button stays hidden even at 250.
  const struct {
    const char* name;
    float stored;
    std::vector<platform::ScoreEntry> entries;
    bool shown;
  } cases[] = {
      {"StoredAhead", 250.0f, {{180, "me"}}, true},     {"Equal", 180.0f, {{180, "me"}}, false},
      {"FractionAhead", 180.5f, {{180, "me"}}, false},  {"BoardAhead", 100.0f, {{180, "me"}}, false},
      {"WholeAhead", 181.5f, {{180, "me"}}, true},      {"ZeroOnTheBoard", 250.0f, {{0, "me"}}, false},
      {"NoEntryOfMine", 250.0f, {{300, "ada"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.prefs().WriteFloat(saved::kHighScore, c.stored);
    Board(c.entries);
    // A new display per case starts with its upload button hidden. Since a refresh never hides the
    // button, reusing one display would carry a shown button into the next case.
    PlayGamesLeaderboard* board = MakeBoard(3);
    Frames(3);
    EXPECT_EQ(board->uploadHighscoreButton->ActiveSelf(), c.shown);
    engine.Remove(board->gameObject);
    Frame();
  }
}

TEST_F(LeaderboardTest, UploadReportsTheStoredHighscoreHidesTheButtonAndRefreshes) {
  engine.prefs().WriteFloat(saved::kHighScore, 250.7f);
  Board({{180, "me"}});
  PlayGamesLeaderboard* board = MakeBoard(3);
  Frames(3);
  ASSERT_TRUE(board->uploadHighscoreButton->ActiveSelf());

  board->RefreshLeaderboard();
  engine.prefs().WriteFloat(saved::kHighScore, 100.0f);
  Frames(3);
  EXPECT_TRUE(board->uploadHighscoreButton->ActiveSelf()) << "a refresh never hides it";

  engine.prefs().WriteFloat(saved::kHighScore, 250.7f);
  const int loadsBefore = service->Count(Op::LoadScores);
  board->UploadHighscore();
  EXPECT_EQ(service->Scores(GPGSIds::leaderboard_highest_score), (std::vector<std::int64_t>{250}));
  EXPECT_FALSE(board->uploadHighscoreButton->ActiveSelf());
  // Counted with no frame in between: the upload starts the refresh's two loads itself, without
  // waiting for an answer to its report.
  EXPECT_EQ(service->Count(Op::LoadScores), loadsBefore + 2);
  service->CompleteAll(false);
  EXPECT_EQ(LogCount("submitted shit"), 1) << "a failure reads as a success";
}

// A best made while signed out reaches the board at the next sign-in, when the board has no entry
// of the player's or a lower one; then the board is refreshed.
TEST_F(LeaderboardTest, ASignInReportsAStoredBestTheBoardIsBehindOn) {
  // A report needs a stored whole number above the player's entry: 42.9 is cut to 42 and beats 30,
  // but 250.7 is cut to 250 and merely equals 250. With no entry of the player's, 42 is reported,
  // while a stored 0 is not.
  const struct {
    const char* name;
    float stored;
    std::vector<platform::ScoreEntry> entries;
    std::vector<std::int64_t> reported;
  } cases[] = {
      {"NoEntryOfMine", 42.0f, {{300, "ada"}}, {42}},
      {"LowerEntry", 42.9f, {{30, "me"}}, {42}},
      {"HigherEntry", 42.0f, {{50, "me"}}, {}},
      {"SameWhole", 250.7f, {{250, "me"}}, {}},
      {"NothingStored", 0.0f, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->reports.clear();
    engine.prefs().WriteFloat(saved::kHighScore, c.stored);
    Board(c.entries);
    // Left inactive, so no activation loads mix into the count and the three loads come from
    // ReportStoredBest alone.
    PlayGamesLeaderboard* board = MakeBoard(3, false);
    const int loadsBefore = service->Count(Op::LoadScores);
    board->ReportStoredBest();
    // The report depends on the player's entry, which arrives at a frame, so these frames must run
    // before CompleteAll has a report to answer.
    Frames(3);
    service->CompleteAll(true);
    Frames(3);
    EXPECT_EQ(service->Scores(GPGSIds::leaderboard_highest_score), c.reported);
    EXPECT_EQ(service->Count(Op::LoadScores), loadsBefore + 3) << "the player's entry, then the refresh";
    engine.Remove(board->gameObject);
    Frame();
  }
}

TEST_F(LeaderboardTest, ActivationReportsTheRunOnlyWhereThereIsOneAndOnlySignedIn) {
  const struct {
    const char* name;
    bool signedIn;
    bool run;
    std::vector<std::int64_t> scores, jumps;
  } cases[] = {
      {"DeathScreenSignedIn", true, true, {57}, {12}},
      {"DeathScreenSignedOut", false, true, {}, {}},
      {"MenuPageSignedIn", true, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->reports.clear();
    PlayGamesManager::playServices = c.signedIn;
    platform::GameObject* holder = engine.CreateObject("Holder");
    holder->SetActive(false);
    PlayGamesLeaderboard* board = MakeBoard(3, false);
    // Under an inactive parent the display can be switched on without being activated. That leaves
    // time to set currentRun, which activation needs when holder is switched on below.
    board->gameObject->SetParent(holder);
    board->gameObject->SetActive(true);
    if (c.run) {
      board->currentRun = [] { return PlayGamesLeaderboard::RunValues{57, 12}; };
    }
    const int loadsBefore = service->Count(Op::LoadScores);
    holder->SetActive(true);
    EXPECT_EQ(service->Scores(GPGSIds::leaderboard_highest_score), c.scores);
    EXPECT_EQ(service->Scores(GPGSIds::leaderboard_most_jumps_in_one_run), c.jumps);
    EXPECT_EQ(service->Count(Op::LoadScores), loadsBefore + 2) << "refreshed in every case";
    engine.Remove(holder);
    Frame();
  }
}

TEST_F(LeaderboardTest, SignedOutTheLoadsDeliverNothingAndTheSceneTextStays) {
  service->signedIn = false;
  // 250 beats the player's 180, so the button would show if the loads delivered; it stays hidden
  // because no entry reaches the display.
  engine.prefs().WriteFloat(saved::kHighScore, 250.0f);
  Board({{180, "me"}, {420, "ada"}});
  PlayGamesLeaderboard* board = MakeBoard(3);
  Frames(3);
  EXPECT_TRUE(service->reports.empty());
  EXPECT_EQ(Column(board, true), (std::vector<std::string>{"name 0", "name 1", "name 2"}));
  EXPECT_EQ(Column(board, false), (std::vector<std::string>{"score 0", "score 1", "score 2"}));
  EXPECT_FALSE(board->uploadHighscoreButton->ActiveSelf());
}

// The two loads of a refresh answer in either order, and profiles may come back short.
TEST_F(LeaderboardTest, RepliesInAnyOrderEachWriteTheirOwnPart) {
  engine.prefs().WriteFloat(saved::kHighScore, 250.0f);
  Board({{420, "ada"}, {300, "ghost"}, {180, "me"}});
  service->ScriptDelays(Op::LoadScores, {0.5, 0.0});  // the top scores come after the player's own
  PlayGamesLeaderboard* board = MakeBoard(3);
  Frame();
  EXPECT_TRUE(board->uploadHighscoreButton->ActiveSelf());
  EXPECT_EQ(Column(board, false)[0], "score 0");
  engine.Advance(0.6);
  EXPECT_EQ(Column(board, false), (std::vector<std::string>{"420", "300", "180"}));
  EXPECT_EQ(Column(board, true), (std::vector<std::string>{"1. Ada", "2. Me", "name 2"}))
      << "an unknown user is left out by the service and the rows after it shift up";
}

TEST_F(LeaderboardTest, RepliesAfterTheDisplayHasGoneAreDropped) {
  Board({{420, "ada"}});
  // Both replies fall due after the display is removed and within the 0.5 seconds advanced. A
  // top-scores reply that was still handled would ask for ada's profile, which the LoadUsers count
  // would show.
  service->ScriptDelays(Op::LoadScores, {0.3, 0.3});
  PlayGamesLeaderboard* board = MakeBoard(3);
  Frame();
  engine.Remove(board->gameObject);
  engine.Advance(0.5);
  EXPECT_EQ(service->Count(Op::LoadUsers), 0);
}

}  // namespace
}  // namespace sparkbot::test
