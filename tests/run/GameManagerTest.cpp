// The manager's lookup, creation hook, frame hook, score and highscore.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>

#include "RunFixture.h"
#include "keys/Keys.h"
#include "platform/core/Ref.h"

namespace sparkbot::test {
namespace {

using GameManagerTest = RunFixture;

// Checks the run's manager from lookup to highscore: it is found by tag or made on demand, its
// creation hook sets up the run at once, and each frame derives the game speed from the timer
// before adding the frame's scaled time. Tests seed the store before the load because the creation
// hook reads it. They subscribe to events after the load, so steps taken inside the hook go
// uncounted. Time then moves by Frame or Advance, and delayed work such as the play count shows
// only after enough scaled time.
TEST_F(GameManagerTest, InstanceIsFoundByTagOrMadeOnceWithItsCreationHook) {
  engine.LoadSceneNow("Empty");
  prefs->WriteInt(saved::kMoney, 42);
  GameManager* made = GameManager::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject->name, "GameManager");
  EXPECT_EQ(made->gameObject->tag, "GameManager");
  EXPECT_EQ(made->startMoney(), 42) << "the creation hook ran at once";
  EXPECT_EQ(GameManager::Instance(), made);
  EXPECT_EQ(engine.FindAllWithTag("GameManager").size(), 1u);

  // The scene's own manager may be made at the freed one's address: a handle tells them apart.
  const platform::Ref<GameManager> first(made);
  GameManager* fresh = LoadEndless();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(first.Get(), nullptr) << "a scene load brings the scene's own manager";
  EXPECT_EQ(GameManager::Instance(), fresh);
  EXPECT_EQ(fresh->gameObject->tag, "GameManager");
}

// An object that has the tag but no manager script makes the lookup give null instead of creating
// a second object. Damage has to cope with that null, so a health of 3 still drops to 2.
TEST_F(GameManagerTest, TaggedObjectWithoutScriptGivesNoManagerAndDamageStillWorks) {
  engine.LoadSceneNow("Empty");
  engine.CreateObject("Impostor")->tag = "GameManager";
  EXPECT_EQ(GameManager::Instance(), nullptr);
  HealthSystem health(3);
  health.TakeDamage(1);  // the invincibility test has no manager to ask
  EXPECT_EQ(health.GetHP(), 2);
}

TEST_F(GameManagerTest, CreationHookInitialisesTheRun) {
  prefs->WriteInt(saved::kMoney, 7);
  int speedChanges = 0;
  GameManager* m = LoadEndless();
  // The subscription comes after the creation hook's own step, so the later count of 0 covers just
  // what happens once the scene is loaded.
  m->SpeedChanging.Subscribe([&] { ++speedChanges; });

  EXPECT_EQ(m->startMoney(), 7);
  EXPECT_EQ(m->Score(), 0);
  EXPECT_EQ(m->HealthSystem().GetHP(), 3);
  EXPECT_EQ(m->wipes, 3);
  // This starting value lasts until the first frame, which computes the speed from the timer; a
  // timer of 0 gives 1.75.
  EXPECT_FLOAT_EQ(m->gameSpeed, 2.5f);
  EXPECT_FALSE(m->GameOver());
  // The one upward step at scale 1 overshoots, sets the physics step, and lands on exactly 1.
  EXPECT_EQ(engine.time.timeScale, 1.0f);
  EXPECT_EQ(engine.time.fixedDeltaTime, 1.001f * 0.02f);
  EXPECT_EQ(screen->sleepTimeout, platform::SleepTimeout::NeverSleep);

  // "plays" counts three scaled seconds in, and not before.
  engine.Advance(2.95);
  EXPECT_FALSE(prefs->HasKey(saved::kPlays));
  // 2.95 + 0.1 = 3.05 seconds crosses the three-second mark.
  engine.Advance(0.1);
  EXPECT_EQ(prefs->ReadInt(saved::kPlays, 0), 1);
  EXPECT_EQ(speedChanges, 0) << "no ramp runs at scale 1";
}

// Adding one to the largest int would overflow, which is undefined for signed values in C++, so
// the count has to stay where it is.
TEST_F(GameManagerTest, PlayCountStopsAtTheLargestInt) {
  prefs->WriteInt(saved::kPlays, INT_MAX);
  LoadEndless();
  engine.Advance(3.1);
  EXPECT_EQ(prefs->ReadInt(saved::kPlays, 0), INT_MAX);
}

// The pending count belongs to the scene: leaving at two seconds drops it, and five more seconds
// elsewhere must not bring it back.
TEST_F(GameManagerTest, SceneLeftWithinThreeSecondsIsNotAPlay) {
  LoadEndless();
  engine.Advance(2.0);
  engine.LoadScene("Empty");
  Frame();
  engine.Advance(5.0);
  EXPECT_FALSE(prefs->HasKey(saved::kPlays));
}

// A new run can inherit a slowed time scale, and its creation hook starts the climb to 1. From
// 0.65 in steps of 0.001 that takes 351 steps, the last of which overshoots and is set to exactly
// 1. The subscriber misses the first and counts 350.
TEST_F(GameManagerTest, CreationAfterASlowedSceneClimbsBackToOne) {
  engine.time.timeScale = 0.65f;
  GameManager* m = LoadEndless();
  int steps = 0;
  m->SpeedChanging.Subscribe([&] { ++steps; });
  engine.Advance(20.0);
  EXPECT_EQ(engine.time.timeScale, 1.0f);
  EXPECT_EQ(steps + 1, 351) << "the creation hook made the first step";
}

// A timer value and the speed factor the next frame must derive from it.
struct SpeedCase {
  float timer;
  float expected;
};

class SpeedFactor : public RunFixture, public ::testing::WithParamInterface<SpeedCase> {};

// The speed is compared exactly. Were the frame's time added first, a timer of 0 would already
// give slightly more than 1.75.
TEST_P(SpeedFactor, FollowsTheTimerAsItStoodBeforeTheFrame) {
  GameManager* m = LoadEndless();
  m->Timer = GetParam().timer;
  m->gameSpeed = 2.5f;
  Frame();
  EXPECT_EQ(m->gameSpeed, GetParam().expected);
  EXPECT_EQ(m->Timer, GetParam().timer + engine.time.deltaTime);
}

// The values lie on 1.75 + timer / 15: 15 gives 2.75, 63.75 gives 6 and 123.75 gives 10, where the
// cap begins.
INSTANTIATE_TEST_SUITE_P(Table, SpeedFactor,
                         ::testing::Values(SpeedCase{0.0f, 1.75f}, SpeedCase{15.0f, 2.75f},
                                           SpeedCase{30.0f, 3.75f}, SpeedCase{63.75f, 6.0f},
                                           SpeedCase{71.25f, 6.5f}, SpeedCase{123.75f, 10.0f}));

TEST_F(GameManagerTest, SpeedFactorOnceAtTenStaysExactlyTen) {
  GameManager* m = LoadEndless();
  // A timer past the cap lifts the factor a little above 10 in that one frame.
  m->Timer = 130.0f;
  // Starting below 10 lets the formula run once more: 1.75 + 130 / 15 is about 10.42. The next
  // frame finds the factor at 10 or above and sets it to exactly 10.
  m->gameSpeed = 9.9f;
  Frame();
  EXPECT_GT(m->gameSpeed, 10.0f);
  Frame();
  EXPECT_EQ(m->gameSpeed, 10.0f);
  engine.Advance(1.0);
  EXPECT_EQ(m->gameSpeed, 10.0f);

  // Whatever lifts it to 10 early (the rainbow power-up) caps it for the rest of the run.
  GameManager* next = Restart();
  Frame();
  // With the timer under one second the formula would give less than 2, so a speed still at 10
  // after the frame comes from the cap and not from the timer.
  next->gameSpeed = 10.0f;
  Frame();
  EXPECT_EQ(next->gameSpeed, 10.0f);
  EXPECT_LT(next->Timer, 1.0f);
}

// 120 frames of 1/120 second at half scale add 0.5 to the timer. It keeps counting after the game
// over, so the play time of a run has to be taken when the run ends.
TEST_F(GameManagerTest, TimerCountsScaledTimeAndGoesOnAfterTheEnd) {
  GameManager* m = LoadEndless();
  engine.time.timeScale = 0.5f;
  engine.Frames(120, 1.0 / 120);
  EXPECT_NEAR(m->Timer, 0.5f, 1e-4f);
  EndRun(*m);
  const float atEnd = m->Timer;
  const auto mark = log->Count();
  Frame();
  EXPECT_GT(m->Timer, atEnd);
  // Each frame logs the timer as a plain number.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, m->Timer);
  // The frame after the end must log this one line and nothing else. to_chars gives the shortest
  // text that reads back as the same float, without padding zeros.
  EXPECT_EQ(log->LinesSince(mark), (std::vector<std::string>{std::string(buf, end)}));
}

// Each subscriber call reads the score itself. Raising the event before the addition would record
// 0 and 1 instead of 1 and 3.
TEST_F(GameManagerTest, AddScoreRaisesScoreChangedAfterTheChange) {
  GameManager* m = LoadEndless();
  std::vector<int> seen;
  m->ScoreChanged.Subscribe([&] { seen.push_back(m->Score()); });
  m->AddScore(1);
  m->AddScore(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

// A stored highscore, if there is one, and a run's score, with the value that must be stored
// afterwards and how often the event fires.
struct HighscoreCase {
  const char* name;
  bool stored;
  float storedValue;
  int score;
  float expected;
  int raised;
};

class SetHighscore : public RunFixture, public ::testing::WithParamInterface<HighscoreCase> {};

TEST_P(SetHighscore, WritesAndRaisesOnlyWhenBeaten) {
  const HighscoreCase& c = GetParam();
  if (c.stored) prefs->WriteFloat(saved::kHighScore, c.storedValue);
  GameManager* m = LoadEndless();
  int raised = 0;
  m->SetTheHighscore.Subscribe([&] { ++raised; });
  m->AddScore(c.score);
  m->SetHighscore();
  // The default of -1 shows up when nothing is stored, which tells a missing highscore from a
  // stored 0.
  EXPECT_EQ(prefs->ReadFloat(saved::kHighScore, -1.0f), c.expected);
  EXPECT_EQ(raised, c.raised);
  if (c.raised == 0) {
    EXPECT_EQ(prefs->HasKey(saved::kHighScore), c.stored) << "nothing written";
  }
}

// Beating means strictly greater: 10 against 10 writes nothing, 11 does. A missing highscore
// counts as 0, so a score of 0 does not create the key.
INSTANTIATE_TEST_SUITE_P(Table, SetHighscore,
                         ::testing::Values(HighscoreCase{"NothingStoredNothingScored", false, 0, 0, -1.0f, 0},
                                           HighscoreCase{"NothingStored", false, 0, 5, 5.0f, 1},
                                           HighscoreCase{"Equal", true, 10, 10, 10.0f, 0},
                                           HighscoreCase{"Greater", true, 10, 11, 11.0f, 1},
                                           HighscoreCase{"Lower", true, 10, 9, 10.0f, 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sparkbot::test
