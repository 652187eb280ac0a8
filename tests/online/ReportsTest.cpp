// The achievement queue's reports and the play-time board, with a recording service.
#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"
#include "platform/services/RecordingGamesService.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {
namespace {

// Drives the achievement queue and the play-time counter directly and reads what reaches the
// recording service. Queued ids and saved play time become reports in the service's list, which
// wait there until a test answers them through done or CompleteAll; the log line comes with the
// answer. With no service in the engine, both log a notice instead, and the play time is still
// saved.
class ReportsTest : public GameFixture {
 protected:
  ReportsTest() : GameFixture({.wholeGame = false, .recordedReports = true}) {}

  AchievementManager* MakeManager() {
    platform::GameObject* o = engine.CreateObject("AchievementManager");
    o->tag = "AchievementManager";
    return o->AddComponent<AchievementManager>();
  }
};

TEST_F(ReportsTest, AwardReportsTheWholeQueueEachTimeOnlyWhileSignedIn) {
  AchievementManager* m = MakeManager();
  m->AddAchievementToUnlockList("SBA010000000000001");
  m->AddAchievementToUnlockList("SBA010000000000001");
  // Signed out, this sends nothing but keeps the queue, duplicates included. The two signed-in
  // calls below then send all three ids twice, six reports in order.
  m->AwardAchievements();
  EXPECT_TRUE(service->reports.empty());

  PlayGamesManager::playServices = true;
  m->AddAchievementToUnlockList("SBA010000000000002");
  m->AwardAchievements();
  m->AwardAchievements();
  EXPECT_EQ(service->ProgressIds(),
            (std::vector<std::string>{"SBA010000000000001", "SBA010000000000001", "SBA010000000000002",
                                      "SBA010000000000001", "SBA010000000000001", "SBA010000000000002"}));
  EXPECT_EQ(m->achievementsToAward.size(), 3u) << "never cleared";

  service->reports[0].done(true);
  service->reports[1].done(false);
  EXPECT_EQ(log->Lines(), (std::vector<std::string>{"True", "False"}));
}

TEST_F(ReportsTest, SecondManagerInTheSceneRemovesItselfAndTheFirstSurvivesLoads) {
  engine.RegisterScene("A", [this](platform::Engine&) { MakeManager(); });
  engine.LoadSceneNow("A");
  AchievementManager* first = engine.FindObjectOfType<AchievementManager>();
  // The extra manager is gone within a frame. Loading the scene again builds one more, and
  // comparing the pointer with first shows that the newcomer is the one removed.
  MakeManager();
  engine.Frame(1.0 / 120);
  EXPECT_EQ(engine.FindAllWithTag("AchievementManager").size(), 1u);
  engine.LoadSceneNow("A");
  engine.Frame(1.0 / 120);
  ASSERT_EQ(engine.FindAllWithTag("AchievementManager").size(), 1u);
  EXPECT_EQ(engine.FindObjectOfType<AchievementManager>(), first);
}

TEST_F(ReportsTest, PlaytimeAddsUpAndTheBoardGetsWholeSecondsOfThisLaunch) {
  engine.prefs().WriteFloat(saved::kPlaytime, 10.0f);
  PlaytimeCounter::SavePlaytime(30.7f);  // no counter object needed
  // The store adds to the saved value, 10 + 30.7 + 45.6 = 86.3, while the session starts from zero
  // and reaches 76.3. The board gets that running session total cut to whole seconds, times 1000:
  // 30000, then 76000.
  PlaytimeCounter::SavePlaytime(45.6f);
  EXPECT_NEAR(engine.prefs().ReadFloat(saved::kPlaytime, 0.0f), 86.3f, 1e-3f);
  EXPECT_NEAR(PlaytimeCounter::playtimeThisSession, 76.3f, 1e-4f);
  EXPECT_EQ(service->Scores(GPGSIds::leaderboard_longest_session), (std::vector<std::int64_t>{30000, 76000}));
  EXPECT_FALSE(log->Contains("submitted shit")) << "logged on the answer, not before";
  service->CompleteAll(true);
  EXPECT_EQ(log->Lines(), (std::vector<std::string>{"submitted shit", "submitted shit"}));
}

TEST_F(ReportsTest, PlaytimeBeyondTheBoardReportsTheMostItHolds) {
  PlaytimeCounter::SavePlaytime(3e38f);  // a run at a debug time scale of 3e38
  // The sum, 6e38, is past the largest float, about 3.4e38, and the first run alone is already far
  // past a 64-bit integer. Both reports give the same cap, which is itself a whole number of
  // seconds.
  PlaytimeCounter::SavePlaytime(3e38f);
  const auto scores = service->Scores(GPGSIds::leaderboard_longest_session);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_GT(scores[0], std::int64_t{1} << 50);
  EXPECT_EQ(scores[1], scores[0]) << "the second report saturates too";
  EXPECT_EQ(scores[0] % 1000, 0);
}

TEST_F(ReportsTest, WithoutAServiceNothingIsReportedAndThePlaytimeIsStillSaved) {
  platform::Engine bare;
  auto bareLog = std::make_shared<platform::MemoryLogSink>();
  bare.log.AddSink(bareLog);
  // Signed in, so the missing service is what stops the achievements. The static SavePlaytime
  // writes to the store of bare, the engine made last.
  PlayGamesManager::playServices = true;
  PlaytimeCounter::SavePlaytime(5.0f);
  EXPECT_FLOAT_EQ(bare.prefs().ReadFloat(saved::kPlaytime, 0.0f), 5.0f);
  platform::GameObject* o = bare.CreateObject("AchievementManager");
  auto* m = o->AddComponent<AchievementManager>();
  m->AddAchievementToUnlockList("SBA010000000000001");
  m->AwardAchievements();
  EXPECT_EQ(bareLog->Lines(), (std::vector<std::string>{"no games service: the play time is not reported",
                                                        "no games service: achievements not reported"}));
}

}  // namespace
}  // namespace sparkbot::test
