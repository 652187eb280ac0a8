// The sparks of a catch: thrown where the robot caught something, in that kind's colours, gone
// within their life, none for an object that ends on the floor or in a wipe, and made from one
// pool that a long run of catches never grows.
#include <algorithm>
#include <string>
#include <vector>

#include "ObjectsFixture.h"
#include "objects/CatchBurst.h"
#include "platform/render/ParticleEmitter.h"

namespace sparkbot::test {
namespace {

class CatchBursts : public ObjectsFixture {
 protected:
  void SetUp() override {
    LoadEndless();
    engine.FindObjectOfType<fo::FoodSpawner>()->SetEnabled(false);
    bursts = engine.FindObjectOfType<CatchBurst>();
    ASSERT_NE(bursts, nullptr);
  }
  using Particle = platform::ParticleEmitter::Particle;
  // The sparks drawn now.
  std::vector<Particle> Visible() const {
    std::vector<Particle> out;
    const platform::ParticleEmitter* e = bursts->Emitter();
    for (const Particle& p : e->Particles()) {
      if (p.Alive() && e->DrawnColor(p).a > 0.0f) out.push_back(p);
    }
    return out;
  }
  // Frames until the object is gone; the catch's burst starts in the last of them.
  void StepUntilRemoved(platform::GameObject* o) {
    platform::Ref<platform::GameObject> ref(o);
    for (int i = 0; i < 600 && ref; ++i) Frame();
    ASSERT_FALSE(ref);
  }
  CatchBurst* bursts = nullptr;
};

struct BurstCase {
  const char* kind;
  int sparks;
};

class KindBursts : public CatchBursts, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(KindBursts, ACatchThrowsSparksOfItsColoursThatFadeAway) {
  const BurstCase& c = GetParam();
  platform::GameObject* o = Spawn(c.kind, {0.0f, -5.4f});
  const platform::Vec2 at = o->transform.Position();
  StepUntilRemoved(o);
  std::vector<Particle> sparks = Visible();
  ASSERT_EQ(static_cast<int>(sparks.size()), c.sparks);
  const auto colors = CatchBurst::ColorsFor(c.kind);
  for (const Particle& p : sparks) {
    EXPECT_LT((p.position - at).Length(), 0.5f) << "thrown from the catch";
    EXPECT_TRUE(std::any_of(colors.begin(), colors.end(), [&](const platform::Color& k) {
      return k == p.color;
    })) << "in the kind's colours";
  }
  // They spread out, then all go within their longest life.
  Frames(12);
  float furthest = 0.0f;
  for (const Particle& p : Visible()) furthest = std::max(furthest, (p.position - at).Length());
  EXPECT_GT(furthest, 0.3f);
  Frames(static_cast<int>(CatchBurst::kLife * 120.0f) + 2);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(bursts->Emitter()->LiveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KindBursts,
                         ::testing::Values(BurstCase{"SurDodSkalle", CatchBurst::kSparksPerCatch},
                                           BurstCase{"Lakrits", CatchBurst::kEmbersPerHit},
                                           BurstCase{"Coin", CatchBurst::kSparksPerCatch},
                                           BurstCase{"HealBattery", CatchBurst::kSparksPerCatch},
                                           BurstCase{"SlowMotion", CatchBurst::kSparksPerCatch},
                                           BurstCase{"StrangeBattery", CatchBurst::kSparksPerCatch}),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return info.param.kind; });

TEST_F(CatchBursts, NothingBurstsOnTheFloorOrInAWipe) {
  StepUntilRemoved(Spawn("SurDodSkalle", {4.0f, -6.4f}));
  platform::GameObject* wiped = Spawn("SurDodSkalle", {-4.0f, 2.0f});
  engine.FindWithTag("Player")->GetComponent<fo::WipeManager>()->UserWipe();
  StepUntilRemoved(wiped);
  EXPECT_TRUE(Visible().empty());
}

// Catch after catch, faster than the sparks fade: the oldest sparks are taken over, the newest
// burst is whole, and not one object is made or removed for them.
TEST_F(CatchBursts, CatchesInQuickSuccessionShareOnePool) {
  const std::size_t objects = engine.Objects().size();
  for (int i = 0; i < 7; ++i) bursts->Burst({-3.0f, 0.0f}, CatchBurst::ColorsFor("Coin"), 12, 4.0f);
  bursts->Burst({3.0f, 0.0f}, CatchBurst::ColorsFor("SurDodSkalle"), 12, 4.0f);
  EXPECT_EQ(bursts->Emitter()->LiveCount(), CatchBurst::kPoolSize);
  const std::vector<Particle> sparks = Visible();
  EXPECT_EQ(
      std::count_if(sparks.begin(), sparks.end(), [](const Particle& p) { return p.position.x > 0.0f; }), 12);
  Frame();
  EXPECT_EQ(engine.Objects().size(), objects);
}

}  // namespace
}  // namespace sparkbot::test
