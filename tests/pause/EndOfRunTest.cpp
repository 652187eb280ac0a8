// The run's score and highscore lines, the end of the run as the player sees it (explosion,
// death screen, slow-down, payout sentence, highscore), and leaving it: restart and main menu,
// from the death screen and from the pause menu.
#include <climits>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "run/Highscore.h"
#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

class EndOfRunTest : public PauseFixture {
 protected:
  void EndWithScore(int score) {
    manager->AddScore(score);
    EndRun();
    Frame();
  }
};

TEST_F(EndOfRunTest, RunLinesFromTheStart) {
  LoadEndless();
  Frame();
  EXPECT_EQ(TextAt("Canvas/RunInterface/ScoreText"), "Score: 0");
  EXPECT_EQ(TextAt("Canvas/RunInterface/Highscore"), "Highscore:0");
  manager->AddScore(1);
  manager->AddScore(2);
  EXPECT_EQ(TextAt("Canvas/RunInterface/ScoreText"), "Score: 3");
}

TEST(HighscoreFormat, ShortestFloatForm) {
  struct Case {
    float stored;
    const char* shown;
  };
  for (const Case& c :
       {Case{0.0f, "0"}, Case{40.0f, "40"}, Case{12.5f, "12.5"}, Case{1234567.0f, "1234567"}}) {
    EXPECT_EQ(Highscore::FormatScore(c.stored), c.shown) << c.stored;
  }
}

TEST_F(EndOfRunTest, DeathScreenReplacesTheRun) {
  LoadEndless();
  platform::GameObject* player = engine.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  const platform::Vec2 where = player->transform.Position();
  EndWithScore(25);

  EXPECT_TRUE(Shown("Canvas/DeathScreen"));
  EXPECT_EQ(At("Canvas/RunInterface/ScoreText"), nullptr);  // removed with the run's end
  EXPECT_FALSE(Shown("Canvas/RunInterface"));
  EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
  platform::GameObject* boom = engine.Find("PlayerExplosion");
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(boom->transform.Position().x, where.x);
  EXPECT_EQ(boom->transform.Position().y, where.y);
  EXPECT_EQ(TextAt("Canvas/DeathScreen/Panel/Result"), "You got 25 points and 2 coins!");

  // The pause key is dead now.
  Escape();
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  // Navigation stands on Restart.
  ASSERT_NE(events->Selected(), nullptr);
  EXPECT_EQ(events->Selected()->gameObject, At("Canvas/DeathScreen/Panel/Restart"));
}

TEST_F(EndOfRunTest, TimeDropsToEightTenthsAndSlowsToTheFloorTwiceAsFast) {
  LoadEndless();
  EndRun();
  // The run's step to 0.999, then the death screen's 0.8 and its own first step.
  EXPECT_NEAR(Scale(), 0.799f, 1e-6);
  int frames = 0;
  while (Scale() > 0.65f && frames < 2000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(Scale(), 0.65f);
  // One chain alone needs two frames for each of its 150 steps; two together about half that.
  EXPECT_LT(frames, 200);
  Seconds(2.0);
  EXPECT_EQ(Scale(), 0.65f);
}

struct PayoutCase {
  int score;
  int startMoney;
  int caughtDuringRun;
  int totalBefore;
  const char* sentence;
  int money;
  int totalMoney;
};

class Payout : public EndOfRunTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(Payout, AddsATenthOfTheScoreToTheCoinsCaughtInTheRun) {
  const PayoutCase& c = GetParam();
  prefs->WriteInt(saved::kMoney, c.startMoney);
  prefs->WriteInt(saved::kTotalMoney, c.totalBefore);
  LoadEndless();
  // Coins caught in the run go straight to the balance; the payout comes on top of them.
  prefs->WriteInt(saved::kMoney, c.startMoney + c.caughtDuringRun);
  EndWithScore(c.score);
  EXPECT_EQ(TextAt("Canvas/DeathScreen/Panel/Result"), c.sentence);
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, -1), c.money);
  // All coins ever earned from runs counts the payouts only.
  EXPECT_EQ(prefs->ReadInt(saved::kTotalMoney, -1), c.totalMoney);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Payout,
    ::testing::Values(PayoutCase{0, 50, 0, 100, "You got 0 points and 0 coins!", 50, 100},
                      PayoutCase{1, 0, 0, 100, "You got 1 point and 0 coins!", 0, 100},
                      PayoutCase{7, 10, 3, 100, "You got 7 points and 3 coins!", 13, 100},
                      PayoutCase{4, 10, 1, 100, "You got 4 points and 1 coin!", 11, 100},
                      PayoutCase{12, 0, 0, 100, "You got 12 points and 1 coin!", 1, 101},
                      PayoutCase{25, 40, 0, 100, "You got 25 points and 2 coins!", 42, 102},
                      PayoutCase{25, 40, 6, 100, "You got 25 points and 8 coins!", 48, 102},
                      // Near the top the balance holds instead of wrapping into a debt.
                      PayoutCase{25, INT_MAX - 1, 0, INT_MAX, "You got 25 points and 1 coin!", INT_MAX,
                                 INT_MAX}));

TEST_F(EndOfRunTest, SentenceIsRebuiltEveryFiveSeconds) {
  LoadEndless();
  EndWithScore(25);
  // A reward paid later (the advert pays the run's coins again) shows at the next rebuild.
  prefs->WriteInt(saved::kMoney, prefs->ReadInt(saved::kMoney, 0) + 2);
  EXPECT_EQ(TextAt("Canvas/DeathScreen/Panel/Result"), "You got 25 points and 2 coins!");
  Seconds(5.0 / 0.65 + 0.5);
  EXPECT_EQ(TextAt("Canvas/DeathScreen/Panel/Result"), "You got 25 points and 4 coins!");
}

struct HighscoreCase {
  float stored;  // negative: none stored
  int score;
  float after;  // negative: still none stored
  const char* shown;
  bool raised;  // SetTheHighscore
};

class NewHighscore : public EndOfRunTest, public ::testing::WithParamInterface<HighscoreCase> {};

TEST_P(NewHighscore, StoredAndShownOnlyWhenBeaten) {
  const HighscoreCase& c = GetParam();
  if (c.stored >= 0) prefs->WriteFloat(saved::kHighScore, c.stored);
  LoadEndless();
  int raised = 0;
  manager->SetTheHighscore.Subscribe([&raised] { ++raised; }, menu);
  EndWithScore(c.score);
  EXPECT_EQ(prefs->ReadFloat(saved::kHighScore, -1.0f), c.after);
  EXPECT_EQ(TextAt("Canvas/DeathScreen/Panel/Highscore"), c.shown);
  EXPECT_EQ(raised, c.raised ? 1 : 0);
  EXPECT_EQ(TextAt("Canvas/DeathScreen/Panel/NewBest"), c.raised ? "New best!" : "");
}

INSTANTIATE_TEST_SUITE_P(Records, NewHighscore,
                         ::testing::Values(HighscoreCase{-1.0f, 0, -1.0f, "Highscore:0", false},
                                           HighscoreCase{-1.0f, 3, 3.0f, "Highscore:3", true},
                                           HighscoreCase{30.0f, 31, 31.0f, "Highscore:31", true},
                                           HighscoreCase{30.0f, 30, 30.0f, "Highscore:30", false},
                                           HighscoreCase{30.0f, 12, 30.0f, "Highscore:30", false}));

// Leaving the run, by each way out: the scene that follows, the pause cleared, the run's play
// time saved exactly once, and a restart's new run at full speed. (The main menu sets full
// speed itself at its first frame: ramp steps already due in the frame of the click still run.)
struct LeaveCase {
  const char* name;
  bool fromDeathScreen;
  std::vector<const char*> clicks;
  const char* scene;
};

class Leave : public EndOfRunTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leave, LoadsTheNextSceneAtFullSpeed) {
  const LeaveCase& c = GetParam();
  LoadEndless();
  Seconds(1.0);
  // A handle to the run being left: it reads empty once that run's manager is gone. (A new
  // manager may well sit at the old one's address, so the pointers say nothing.)
  const platform::Ref<GameManager> before(manager);
  if (c.fromDeathScreen) {
    EndWithScore(5);
    Seconds(1.0);
  } else {
    Escape();
    RampValues();
  }
  const float timer = manager->Timer;
  const float playtimeBefore = prefs->ReadFloat(saved::kPlaytime, 0.0f);
  for (const char* path : c.clicks) Click(path);
  Frame();
  Frame();

  EXPECT_EQ(engine.ActiveSceneName(), c.scene);
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  // The run being left saves its time (the death screen's run saved it when it ended).
  EXPECT_NEAR(prefs->ReadFloat(saved::kPlaytime, 0.0f), playtimeBefore + (c.fromDeathScreen ? 0.0f : timer),
              1e-4);
  if (std::string(c.scene) == "Endless") {
    Seconds(1.0);
    EXPECT_EQ(Scale(), 1.0f);
    Pick();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(before.Get(), nullptr) << "the restart made a new run, not the old one again";
    EXPECT_EQ(manager->Score(), 0);
    EXPECT_EQ(manager->HealthSystem().GetHP(), 3);
    EXPECT_FALSE(manager->GameOver());
    EXPECT_FALSE(Shown("Canvas/DeathScreen"));
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_TRUE(Shown("Canvas/RunInterface"));
    EXPECT_EQ(TextAt("Canvas/RunInterface/ScoreText"), "Score: 0");
    // And the new run pauses as the first did.
    Escape();
    EXPECT_TRUE(PauseMenu::GameIsPaused);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Leave,
    ::testing::Values(
        LeaveCase{"DeathRestart", true, {"Canvas/DeathScreen/Panel/Restart"}, "Endless"},
        LeaveCase{"DeathMainMenu", true, {"Canvas/DeathScreen/Panel/Quit"}, "MainMenuScreen"},
        LeaveCase{
            "PauseRestart", false, {"Canvas/PausePanel/Restart", "Canvas/RestartConfirm/Yes"}, "Endless"},
        LeaveCase{
            "PauseQuit", false, {"Canvas/PausePanel/Quit", "Canvas/QuitConfirm/Yes"}, "MainMenuScreen"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sparkbot::test
