// The spawner: its position rules, its pace on the run's clock, and what a running wipe holds
// back.
#include <string>

#include "ObjectsFixture.h"
#include "objects/HealBattery.h"
#include "objects/Lakrits.h"
#include "objects/SlowMotion.h"
#include "objects/SurDodSkalle.h"

namespace sparkbot::test {
namespace {

TEST(SpawnerPosition, GoodObjectRule) {
  struct Case {
    float last;
    float r;
    float x;
  } cases[] = {
      {0.0f, 0.5f, 0.0f},           // within 1 of last: moved half a unit towards the centre
      {0.0f, 2.0f, 2.0f},           // far enough right: used as drawn
      {4.8f, 3.0f, 4.5f},           // clamped to 5, then moved
      {-0.00002f, 0.0f, 0.09998f},  // near the centre the nudge is only 10000 x
      {0.0f, -3.0f, -2.5f},         // every x left of last + 1 counts, however far
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(fo::GoodObjectX(c.last, c.r), c.x, 1e-6f) << "L = " << c.last << ", r = " << c.r;
  }
}

TEST(SpawnerPosition, LakritsFallsThreeUnitsTowardsTheCentre) {
  struct Case {
    float last;
    float x;
  } cases[] = {{4.0f, 1.0f}, {0.0f, 3.0f}, {-2.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(fo::LakritsX(c.last), c.x) << "L = " << c.last;
}

class SpawnerPace : public ObjectsFixture {
 protected:
  void SetUp() override { LoadEndless(); }

  // Frames until a first object of the kind appears; the manager's timer and speed factor as
  // they stood in the frame before and in that frame.
  template <class Kind>
  struct First {
    float timerBefore = 0, speedBefore = 0, timer = 0, speed = 0;
    bool found = false;
  };
  template <class Kind>
  First<Kind> StepUntilFirst(int maxFrames) {
    First<Kind> f;
    for (int i = 0; i < maxFrames; ++i) {
      f.timerBefore = manager->Timer;
      f.speedBefore = manager->gameSpeed;
      Frame();
      if (Count<Kind>() > 0) {
        f.timer = manager->Timer;
        f.speed = manager->gameSpeed;
        f.found = true;
        return f;
      }
    }
    return f;
  }
};

TEST_F(SpawnerPace, FirstSurDodSkalleJustAfterOneAndAHalfSeconds) {
  auto first = StepUntilFirst<fo::SurDodSkalle>(240);
  ASSERT_TRUE(first.found);
  EXPECT_LE(first.timerBefore, 1.5f);
  EXPECT_GT(first.timer, 1.5f);
  EXPECT_FLOAT_EQ(spawner->_timeToSpawnDodskalle, first.timer + 3.0f / first.speed);
  // The next one waits for that time.
  while (manager->Timer + 1.0f / 120 <= spawner->_timeToSpawnDodskalle) {
    Frame();
    ASSERT_EQ(Count<fo::SurDodSkalle>(), 1) << "at " << manager->Timer;
  }
  Frame();
  EXPECT_EQ(Count<fo::SurDodSkalle>(), 2);
}

TEST_F(SpawnerPace, LakritsBeginsAfterTenSeconds) {
  manager->Timer = 9.9f;
  auto first = StepUntilFirst<fo::Lakrits>(60);
  ASSERT_TRUE(first.found);
  EXPECT_LE(first.timerBefore, 10.0f);
  EXPECT_GT(first.timer, 10.0f);
  EXPECT_FLOAT_EQ(spawner->_timeToSpawnLakrits, first.timer + 5.0f / first.speed);
}

TEST_F(SpawnerPace, SlowMotionBeginsAtSpeedSix) {
  manager->Timer = 63.7f;
  auto first = StepUntilFirst<fo::SlowMotion>(60);
  ASSERT_TRUE(first.found);
  EXPECT_LT(first.speedBefore, 6.0f);
  EXPECT_GE(first.speed, 6.0f);
  const float wait = spawner->_timeBetweenSpawnsSlowMo - first.timer;
  EXPECT_TRUE(wait >= 10.0f && wait <= 14.0f && wait == static_cast<int>(wait)) << wait;
}

TEST_F(SpawnerPace, HealBeginsAtSpeedSixAndAHalf) {
  manager->HealthSystem().TakeDamage(1);
  manager->Timer = 71.2f;
  auto first = StepUntilFirst<fo::HealBattery>(60);
  ASSERT_TRUE(first.found);
  EXPECT_LT(first.speedBefore, 6.5f);
  EXPECT_GE(first.speed, 6.5f);
  const float wait = spawner->_timeBetweenSpawnsHeal - first.timer;
  EXPECT_TRUE(wait >= 25.0f && wait <= 34.0f && wait == static_cast<int>(wait)) << wait;
}

TEST_F(SpawnerPace, NoHealAtFiveHealthAndItsTimeWaits) {
  manager->HealthSystem().AddHP(2);
  manager->Timer = 72.0f;
  Frames(240);
  EXPECT_EQ(Count<fo::HealBattery>(), 0);
  EXPECT_FLOAT_EQ(spawner->_timeBetweenSpawnsHeal, 30.0f);
  // The first frame after a hit brings one.
  manager->HealthSystem().TakeDamage(1);
  Frame();
  EXPECT_EQ(Count<fo::HealBattery>(), 1);
  EXPECT_GT(spawner->_timeBetweenSpawnsHeal, manager->Timer);
}

TEST_F(SpawnerPace, NothingAfterTheEndOfTheRun) {
  manager->Timer = 71.3f;
  EndRun(*manager);
  Frames(120);
  EXPECT_EQ(Count<fo::CandyBehaviour>(), 0);
}

// While a wipe runs the spawner skips the Lakrits, SlowMotion and HealBattery that are due
// (their next times move on), but still makes the SurDodSkalle, which the wipe then takes for
// a point.
TEST_F(SpawnerPace, WipeHoldsBackThreeKindsAndTheirTimesMoveOn) {
  manager->HealthSystem().TakeDamage(1);
  manager->Timer = 71.3f;
  wipes->UserWipe();
  ASSERT_EQ(CountTagged("wipe"), 1);
  Frame();
  const float t = manager->Timer;
  EXPECT_EQ(Count<fo::SurDodSkalle>(), 1);
  EXPECT_EQ(Count<fo::Lakrits>(), 0);
  EXPECT_EQ(Count<fo::SlowMotion>(), 0);
  EXPECT_EQ(Count<fo::HealBattery>(), 0);
  EXPECT_GT(spawner->_timeToSpawnLakrits, t);
  EXPECT_GT(spawner->_timeBetweenSpawnsSlowMo, t);
  EXPECT_GT(spawner->_timeBetweenSpawnsHeal, t);
  Frame();
  EXPECT_EQ(Count<fo::SurDodSkalle>(), 0);
  EXPECT_EQ(manager->Score(), 1);
  EXPECT_EQ(manager->HealthSystem().GetHP(), 2);
}

TEST_F(SpawnerPace, StrangeBatteryDrawIsMadeOnceAtSixtySecondsOfARunningGame) {
  // The draw is scheduled 60 scaled seconds after the spawner's first frame; keep the run alive.
  manager->invicibilityFrame = true;
  engine.Advance(59.9, 120);
  EXPECT_FALSE(log->Contains("spawning?"));
  engine.Advance(0.2, 120);
  int asked = 0;
  for (const auto& l : log->Lines()) asked += l == "spawning?" ? 1 : 0;
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace sparkbot::test
