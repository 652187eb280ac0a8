// The end of a run: statistics, feat-skin grants, achievements, play time, and the tutorial
// decision at the start of one.
#include <gtest/gtest.h>

#include "RunFixture.h"
#include "keys/Keys.h"

namespace sparkbot::test {
namespace {

using EndOfRunTest = RunFixture;

// Plays short runs on the fixture's engine and checks what is left once a run has ended: stored
// totals and skin flags, queued or reported achievements, play time, the screen's sleep setting,
// and the objects that outlive a scene load. Stored values are seeded first, the run's own figures
// (score, jumps, Timer) are set on the manager that LoadEndless returns, and EndRun then folds
// them into the store. Restart begins another run over the same store, so totals, owned skins and
// the achievement queue carry over, and tests go on with the manager it returns. Expected
// achievement ids are held as pointers and copied to plain strings when a test compares them.
std::vector<std::string> Ids(const std::vector<const std::string*>& ids) {
  std::vector<std::string> out;
  for (const std::string* id : ids) out.push_back(*id);
  return out;
}

// One score with the skins and achievements it must yield. The queued ids are listed in the order
// the end of the run adds them.
struct ScoreGrantCase {
  int score;
  bool trol;
  bool crown;
  std::vector<const std::string*> queued;  // the ids are configuration, read at run time
};

class ScoreGrants : public RunFixture, public ::testing::WithParamInterface<ScoreGrantCase> {};

TEST_P(ScoreGrants, GrantSkinsAndQueueAchievementsInOrder) {
  const ScoreGrantCase& c = GetParam();
  GameManager* m = LoadEndless();
  m->AddScore(c.score);
  EndRun(*m);
  EXPECT_EQ(prefs->ReadInt(saved::kSkinTrol, 0), c.trol ? 1 : 0);
  EXPECT_EQ(prefs->ReadInt(saved::kSkinCrown, 0), c.crown ? 1 : 0);
  // The purchased-skin count rises by one for each skin granted, so a score of 400, which grants
  // both, must leave 2.
  EXPECT_EQ(prefs->ReadInt(saved::kTotalPurchasedSkin, 0), (c.trol ? 1 : 0) + (c.crown ? 1 : 0));
  EXPECT_EQ(Queued(), Ids(c.queued));
}

// The scores sit on both sides of each threshold: 199 and 200 for the first skin, 399 and 400 for
// the second. At 400 both grants happen in one run, the lower threshold first.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreGrants,
    ::testing::Values(
        ScoreGrantCase{199, false, false, {}},
        ScoreGrantCase{200, true, false, {&GPGSIds::achievement_decadent}},
        ScoreGrantCase{399, true, false, {&GPGSIds::achievement_decadent}},
        ScoreGrantCase{400, true, true, {&GPGSIds::achievement_decadent, &GPGSIds::achievement_resplendant}}),
    [](const auto& info) { return "Score" + std::to_string(info.param.score); });

TEST_F(EndOfRunTest, StatisticsAreAddedAndTheRunCloses) {
  prefs->WriteInt(saved::kTotalJumps, 10);
  prefs->WriteInt(saved::kDeaths, 4);
  GameManager* m = LoadEndless();
  // The run has to start as the tutorial, or the later check that the end clears the flag would
  // prove nothing.
  ASSERT_TRUE(m->tutorial);
  m->jumps = 7;
  m->Timer = 12.5f;
  EndRun(*m);
  EXPECT_EQ(prefs->ReadInt(saved::kTotalJumps, 0), 17);
  EXPECT_EQ(prefs->ReadInt(saved::kDeaths, 0), 5);
  EXPECT_FALSE(m->tutorial);
  EXPECT_TRUE(m->GameOver());
  // The first downward step is taken inside EndRun, so the scale is already under 1 before any
  // frame has passed.
  EXPECT_LT(engine.time.timeScale, 1.0f) << "the slow-down's first step ran at once";
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kPlaytime, 0.0f), 12.5f);
  EXPECT_EQ(screen->sleepTimeout, platform::SleepTimeout::SystemSetting);
  // The whole request history is compared, so a repeated or extra request fails even when the
  // final setting is right: one request comes at the run's start and one at its end.
  EXPECT_EQ(screen->sleepTimeoutRequests,
            (std::vector<platform::SleepTimeout>{platform::SleepTimeout::NeverSleep,
                                                 platform::SleepTimeout::SystemSetting}));
  // 5 deaths and 17 jumps are below both skin totals. The keys must be absent, not merely 0, so an
  // end of run without a grant writes no skin flag.
  EXPECT_FALSE(prefs->HasKey(saved::kSkinEvilRobot));
  EXPECT_FALSE(prefs->HasKey(saved::kSkinTiredRobot));
}

// A stored total that the first run lifts exactly to its threshold, and the skin that total earns.
struct TotalsCase {
  const char* name;
  const char* statKey;
  int before;    // the stored total before the first run
  int runJumps;  // jumps made in each run
  const char* skinKey;
};

class TotalsGrants : public RunFixture, public ::testing::WithParamInterface<TotalsCase> {};

// The run that reaches the threshold grants the skin; later runs write the flag again but
// count it as owned only once.
TEST_P(TotalsGrants, ReachingTheTotalGrantsOnceAndLaterRunsRewrite) {
  const TotalsCase& c = GetParam();
  prefs->WriteInt(c.statKey, c.before);
  GameManager* m = LoadEndless();
  m->jumps = c.runJumps;
  EndRun(*m);
  EXPECT_EQ(prefs->ReadInt(c.skinKey, 0), 1);
  EXPECT_EQ(prefs->ReadInt(saved::kTotalPurchasedSkin, 0), 1);

  prefs->WriteInt(c.skinKey, 1);
  // The second run starts past the threshold, at 100 deaths or 1000 jumps, so the grant condition
  // holds again. The purchased count staying at 1 shows that ownership is looked up before
  // counting.
  GameManager* next = Restart();
  next->jumps = c.runJumps;
  EndRun(*next);
  EXPECT_EQ(prefs->ReadInt(c.skinKey, 0), 1);
  EXPECT_EQ(prefs->ReadInt(saved::kTotalPurchasedSkin, 0), 1);
  EXPECT_TRUE(Queued().empty()) << "these grants carry no achievement";
}

// Ending the run itself adds the last death, 99 + 1 = 100, so that case needs no jumps. The other
// reaches 990 + 10 = 1000 and leaves deaths far below 100.
INSTANTIATE_TEST_SUITE_P(Table, TotalsGrants,
                         ::testing::Values(TotalsCase{"Deaths", saved::kDeaths, 99, 0, saved::kSkinEvilRobot},
                                           TotalsCase{"Jumps", saved::kTotalJumps, 990, 10,
                                                      saved::kSkinTiredRobot}),
                         [](const auto& info) { return info.param.name; });

// Both totals end one short of their thresholds: 98 + 1 = 99 deaths and 998 + 1 = 999 jumps. Even
// the purchased count must stay unwritten.
TEST_F(EndOfRunTest, NinetyEightDeathsGrantNothing) {
  prefs->WriteInt(saved::kDeaths, 98);
  prefs->WriteInt(saved::kTotalJumps, 998);
  GameManager* m = LoadEndless();
  m->jumps = 1;
  EndRun(*m);
  EXPECT_FALSE(prefs->HasKey(saved::kSkinEvilRobot));
  EXPECT_FALSE(prefs->HasKey(saved::kSkinTiredRobot));
  EXPECT_FALSE(prefs->HasKey(saved::kTotalPurchasedSkin));
}

// A score of 400 passes both score thresholds, so both notices are looked at in one run. The
// stored 2 is a held-back notice and goes back to 0, although its skin was owned already; the
// stored 1 is a shown notice and stays.
TEST_F(EndOfRunTest, GrantResetsAHeldBackNoticeAndKeepsAShownOne) {
  prefs->WriteInt(saved::kShowed200PointUnlockScreen, 2);
  prefs->WriteInt(saved::kShowed400PointUnlockScreen, 1);
  prefs->WriteInt(saved::kSkinTrol, 1);  // already owned
  GameManager* m = LoadEndless();
  m->AddScore(400);
  EndRun(*m);
  // The default of -1 keeps a missing key from passing as a notice that was reset to 0.
  EXPECT_EQ(prefs->ReadInt(saved::kShowed200PointUnlockScreen, -1), 0);
  EXPECT_EQ(prefs->ReadInt(saved::kShowed400PointUnlockScreen, -1), 1);
  EXPECT_EQ(prefs->ReadInt(saved::kTotalPurchasedSkin, 0), 1) << "only the crown was new";
  EXPECT_FALSE(prefs->HasKey(saved::kShowedEvilRobotUnlockScreen)) << "an absent notice stays absent";
}

// A stored control method and tutorial mark, with whether the first run must then be the tutorial.
struct TutorialCase {
  const char* name;
  int controlMethod;
  bool hasPlayed;
  bool firstRun;
};

class TutorialDecision : public RunFixture, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialDecision, OnlyTheFirstRunWithTheFirstControlMethod) {
  const TutorialCase& c = GetParam();
  prefs->WriteInt(saved::kControlMethod, c.controlMethod);
  if (c.hasPlayed) prefs->WriteInt(saved::kHasPlayedTutorial, 1);
  EXPECT_EQ(LoadEndless()->tutorial, c.firstRun);
  // No run has ended yet, so the mark is written while the scene loads. With other controls it
  // stays absent, which means that skipping the tutorial does not count as having played it.
  EXPECT_EQ(prefs->HasKey(saved::kHasPlayedTutorial), c.firstRun || c.hasPlayed);
  EXPECT_FALSE(Restart()->tutorial) << "the next run is never the tutorial";
}

INSTANTIATE_TEST_SUITE_P(Table, TutorialDecision,
                         ::testing::Values(TutorialCase{"Fresh", 0, false, true},
                                           TutorialCase{"AlreadyPlayed", 0, true, false},
                                           TutorialCase{"OtherControls", 2, false, false}),
                         [](const auto& info) { return info.param.name; });

// The store gains the exact times, 100 + 30.7 + 45.6 = 176.3, while the leaderboard gets this
// launch's total in whole seconds, as milliseconds. 30.7 gives 30000 and 76.3 gives 76000. Cutting
// each run first would give 30 + 45 = 75 seconds, so the fraction must be kept between runs.
TEST_F(EndOfRunTest, TwoRunsAddTheirTimesAndReportTheLaunchTotal) {
  prefs->WriteFloat(saved::kPlaytime, 100.0f);
  GameManager* first = LoadEndless();
  first->Timer = 30.7f;
  EndRun(*first);
  GameManager* second = Restart();
  second->Timer = 45.6f;
  EndRun(*second);
  EXPECT_NEAR(prefs->ReadFloat(saved::kPlaytime, 0.0f), 176.3f, 1e-3f);
  EXPECT_EQ(service->Scores(GPGSIds::leaderboard_longest_session), (std::vector<std::int64_t>{30000, 76000}));
  // Completing the requests as failures shows that the log line is written for each of the two
  // submissions whatever the outcome.
  service->CompleteAll(false);
  EXPECT_EQ(LogCount("submitted shit"), 2) << "success or not";
}

TEST_F(EndOfRunTest, AchievementsWaitWhileSignedOutAndAreAllReportedOnceSignedIn) {
  GameManager* m = LoadEndless();
  // The run starts with 3 health, so adding 2 brings it to 5, and the later damage of 5 takes
  // exactly all of it and ends the run.
  m->HealthSystem().AddHP(2);  // maxed out
  m->AddScore(200);
  m->HealthSystem().TakeDamage(5);
  EXPECT_TRUE(service->ProgressIds().empty()) << "signed out: nothing reported";
  EXPECT_EQ(Queued().size(), 2u) << "the queue waits";

  PlayGamesManager::playServices = true;
  GameManager* next = Restart();
  // The skin is owned since the first run, yet reaching 200 queues its achievement again, which is
  // why the expected list holds that id twice.
  next->AddScore(200);
  EndRun(*next);
  // The whole launch's queue, duplicates included, in the order queued.
  EXPECT_EQ(service->ProgressIds(),
            (std::vector<std::string>{GPGSIds::achievement_maxed_out, GPGSIds::achievement_decadent,
                                      GPGSIds::achievement_decadent}));
  for (const auto& r : service->reports) {
    if (r.kind == platform::RecordingGamesService::Report::Kind::Progress) {
      EXPECT_EQ(r.progress, 100.0);
    }
  }
}

// The scene has no achievement manager, and asking for the game manager makes one. Each step that
// needs the missing object logs a line and returns, so the skin grant beside it still goes
// through.
TEST_F(EndOfRunTest, MissingAchievementManagerSkipsEachStepWithOneLine) {
  engine.LoadSceneNow("Empty");
  PlayGamesManager::playServices = true;
  GameManager* m = GameManager::Instance();
  m->HitSlowMO();
  m->AddScore(400);
  EndRun(*m);
  EXPECT_EQ(LogCount("no AchievementManager in the scene"), 4) << "slow motion, two grants, the award";
  EXPECT_TRUE(m->GameOver());
  EXPECT_EQ(prefs->ReadInt(saved::kSkinCrown, 0), 1) << "everything else of the run's end happened";
  EXPECT_TRUE(service->ProgressIds().empty());
}

TEST_F(EndOfRunTest, ReloadKeepsTheFirstAchievementManagerAndPlaytimeCounter) {
  LoadEndless();
  AchievementManager* first = Achievements();
  platform::GameObject* counter = engine.FindWithTag("PlaytimeCounter");
  // The queued id marks this manager: finding it after each reload shows that the queue survived
  // as well as the object.
  first->AddAchievementToUnlockList("SBA999999999999999");
  // Two reloads are made, so the rule is also checked when the surviving objects have already been
  // through a reload.
  for (int load = 0; load < 2; ++load) {
    Restart();
    Frame();
    EXPECT_EQ(engine.FindAllWithTag("AchievementManager").size(), 1u);
    EXPECT_EQ(engine.FindAllWithTag("PlaytimeCounter").size(), 1u);
    EXPECT_EQ(Achievements(), first);
    EXPECT_EQ(engine.FindWithTag("PlaytimeCounter"), counter);
    EXPECT_EQ(first->achievementsToAward, (std::vector<std::string>{"SBA999999999999999"}));
  }
  // And they outlive a scene that does not hold them.
  engine.LoadScene("Empty");
  Frame();
  EXPECT_EQ(Achievements(), first);
}

}  // namespace
}  // namespace sparkbot::test
