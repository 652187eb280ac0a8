// Hits, ignored damage, healing, and the relays to the manager's events.
#include <gtest/gtest.h>

#include "RunFixture.h"

namespace sparkbot::test {
namespace {

// Counts the events on both levels, the health's own and those the manager relays. The handlers
// are attached after the load, and healthSeen notes the health as a listener finds it during the
// event, which shows whether the value was changed first.
class HealthTest : public RunFixture {
 protected:
  void SetUp() override {
    m = LoadEndless();
    m->TookDamage.Subscribe([this] {
      ++tookDamage;
      healthSeen.push_back(m->HealthSystem().GetHP());
    });
    m->HealthSystem().HealthDepleted.Subscribe([this] { ++depleted; });
    m->GameEnded.Subscribe([this] { ++gameEnded; });
  }
  GameManager* m = nullptr;
  int tookDamage = 0;
  int depleted = 0;
  int gameEnded = 0;
  std::vector<int> healthSeen;
};

// Health goes 3, 2, 1, 0. Only the step to 0 raises the depletion and the end of the game, and the
// time that passes after it must not raise either again.
TEST_F(HealthTest, ThreeSpacedHitsEndTheRunOnTheThird) {
  for (int hit = 0; hit < 3; ++hit) {
    EXPECT_FALSE(m->GameOver());
    m->HealthSystem().TakeDamage(1);
    engine.Advance(3.5);
  }
  EXPECT_EQ(tookDamage, 3);
  EXPECT_EQ(healthSeen, (std::vector<int>{2, 1, 0})) << "the last TookDamage already sees 0";
  EXPECT_EQ(depleted, 1);
  EXPECT_EQ(gameEnded, 1);
  EXPECT_TRUE(m->GameOver());
}

struct IgnoredCase {
  const char* name;
  int hitsFirst;
  bool invincible;
};

// The leading hits bring the health to the wanted level: three take it from 3 to 0, two leave 1.
class IgnoredDamage : public HealthTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredDamage, ChangesNothingAndRaisesNothing) {
  for (int i = 0; i < GetParam().hitsFirst; ++i) m->HealthSystem().TakeDamage(1);
  // Set after the leading hits, which would otherwise be ignored as well.
  m->invicibilityFrame = GetParam().invincible;
  // The leading hits have already raised events, so the last hit is judged against these snapshots
  // and not against zero. In the row with one heart left, an unchanged depletion count shows that
  // even a final hit is blocked.
  const int hp = m->HealthSystem().GetHP();
  const int took = tookDamage;
  const int dep = depleted;
  m->HealthSystem().TakeDamage(1);
  EXPECT_EQ(m->HealthSystem().GetHP(), hp);
  EXPECT_EQ(tookDamage, took);
  EXPECT_EQ(depleted, dep);
}

INSTANTIATE_TEST_SUITE_P(Table, IgnoredDamage,
                         ::testing::Values(IgnoredCase{"AtZero", 3, false},
                                           IgnoredCase{"WhileInvincible", 0, true},
                                           IgnoredCase{"WhileInvincibleAtOne", 2, true}),
                         [](const auto& info) { return info.param.name; });

// 3 - 5 is held at 0 instead of going to -2. The further hit finds the health already at 0 and
// must not report depletion a second time.
TEST_F(HealthTest, DamageBeyondTheLastHeartLeavesZeroAndDepletesOnce) {
  m->HealthSystem().TakeDamage(5);
  EXPECT_EQ(m->HealthSystem().GetHP(), 0);
  EXPECT_EQ(depleted, 1);
  m->HealthSystem().TakeDamage(1);
  EXPECT_EQ(depleted, 1);
}

// From 3 hearts, single heals give 4, 5 and 6. The achievement is queued on arriving at 5; going
// on to 6 does not queue it again.
TEST_F(HealthTest, HealingToFiveQueuesMaxedOut) {
  std::vector<int> regained;
  m->HealthSystem().HealthRegained.Subscribe([&] { regained.push_back(m->HealthSystem().GetHP()); });
  m->HealthSystem().AddHP(1);
  EXPECT_TRUE(Queued().empty()) << "4 is not the maximum";
  m->HealthSystem().AddHP(1);
  EXPECT_EQ(regained, (std::vector<int>{4, 5}));
  EXPECT_EQ(Queued(), (std::vector<std::string>{GPGSIds::achievement_maxed_out}));
  m->HealthSystem().AddHP(1);
  EXPECT_EQ(m->HealthSystem().GetHP(), 6) << "no upper bound in the health itself";
  EXPECT_EQ(Queued().size(), 1u);
}

}  // namespace
}  // namespace sparkbot::test
