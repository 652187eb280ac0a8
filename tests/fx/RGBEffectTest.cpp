// The rainbow power-up in a run: its song, the hue's turn, double points, the coins' rain and
// the way back to normal.
#include <set>
#include <vector>

#include "objects/Coin.h"
#include "objects/RGBEffect.h"
#include "objects/StrangeBattery.h"
#include "tests/fx/FxFixture.h"

namespace sparkbot::test {
namespace {

namespace fo = Scripts::FallingObjects;

class RGBEffectTest : public FxFixture {
 protected:
  // Starts the power-up as a caught StrangeBattery does, and runs the frame of its first hook;
  // `start` is then the scaled time its 10 seconds count from.
  void StartPowerUp() {
    auto* spawner = engine.FindObjectOfType<fo::FoodSpawner>();
    if (spawner == nullptr) {
      // The spawner was switched off; its object is still there.
      for (const auto& o : engine.Objects()) {
        if (auto* s = o->GetComponent<fo::FoodSpawner>()) spawner = s;
      }
    }
    ASSERT_NE(spawner, nullptr);
    platform::GameObject* battery = engine.Instantiate(spawner->rgb, {0, 30});
    const platform::Template effect = battery->GetComponent<fo::StrangeBattery>()->rgbEffect;
    engine.Remove(battery);
    engine.Instantiate(effect);
    Frame();
    start = engine.time.time;
    ASSERT_NE(PowerUp(), nullptr);
  }
  RGBEffect* PowerUp() const { return engine.FindObjectOfType<RGBEffect>(); }
  // Runs frames until the next one is the one at which the 10 seconds are up.
  void RunToJustBeforeTheEnd() {
    while (engine.time.time + kFrame < start + RGBEffect::kDuration) Frame();
  }
  std::vector<fo::Coin*> Coins() const { return engine.FindObjectsOfType<fo::Coin>(); }

  double start = 0;
};

TEST_F(RGBEffectTest, SwapsTheMusicDoublesThePointsAndTurnsTheHue) {
  LoadEndless();
  const std::string original = MusicClip();
  ASSERT_NE(original, "<none>");
  StartPowerUp();
  EXPECT_EQ(MusicClip(), "rgbsong");
  EXPECT_TRUE(Music()->IsPlaying());
  EXPECT_TRUE(manager->DoubleRGB);
  EXPECT_FLOAT_EQ(Hue(), 0.5f);  // the first step runs at once
  EXPECT_FLOAT_EQ(Drawn().hueShift, 0.5f);

  // Half a degree a frame, round the circle: 180 goes to -180 before the next step.
  std::vector<float> seen{Hue()};
  for (int i = 0; i < 720; ++i) {
    Frame();
    seen.push_back(Hue());
  }
  for (std::size_t i = 1; i < seen.size(); ++i) {
    const float step = seen[i] - seen[i - 1];
    if (seen[i - 1] == 180.0f) {
      EXPECT_FLOAT_EQ(seen[i], -179.5f);
    } else {
      EXPECT_FLOAT_EQ(step, 0.5f) << "at step " << i << " from " << seen[i - 1];
    }
    EXPECT_GE(seen[i], -180.0f);
    EXPECT_LE(seen[i], 180.0f);
  }
  EXPECT_FLOAT_EQ(seen.back(), 0.5f);  // a whole turn
}

// The hue as the 10-second check sees it, and how many steps later the power-up ends: at once
// on exactly 0, else at the first step that brings the hue within 10 degrees of 0.
struct EndCase {
  const char* name;
  float hueAtTen;
  int stepsAfter;
};

class RGBEndTest : public RGBEffectTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RGBEndTest, EndsOnceTheHueIsBackNearZero) {
  const EndCase c = GetParam();
  LoadEndless();
  platform::AudioSource* music = Music();
  const auto originalClip = music->Clip();
  StartPowerUp();
  RunToJustBeforeTheEnd();
  // The frame that follows takes the hue one step on before the check.
  SetHue(c.hueAtTen - RGBEffect::kHueStep);
  Frame();
  int steps = 0;
  while (PowerUp() != nullptr && steps < 2000) {
    EXPECT_TRUE(manager->DoubleRGB);
    EXPECT_EQ(MusicClip(), "rgbsong");
    Frame();
    ++steps;
  }
  EXPECT_EQ(steps, c.stepsAfter);
  EXPECT_FLOAT_EQ(Hue(), 0.0f);
  EXPECT_FALSE(manager->DoubleRGB);
  EXPECT_EQ(music->Clip(), originalClip);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_LT(music->Time(), 0.1);  // from its beginning again
  EXPECT_EQ(engine.FindWithTag("RGBEffect"), nullptr);

  // Nothing of it is left running: the hue stays put and no coin falls.
  const auto pending = engine.PendingScheduledCalls();
  const std::size_t coins = Coins().size();
  Frames(3 * 128);
  EXPECT_FLOAT_EQ(Hue(), 0.0f);
  EXPECT_LE(Coins().size(), coins);
  EXPECT_LE(engine.PendingScheduledCalls(), pending);
}

INSTANTIATE_TEST_SUITE_P(Hues, RGBEndTest,
                         ::testing::Values(EndCase{"ExactlyZero", 0.0f, 0}, EndCase{"JustAbove", 5.0f, 1},
                                           EndCase{"AtTheLowEdge", -10.0f, 1},
                                           // 11 .. 180, round to -179.5, up to -10
                                           EndCase{"JustOutside", 10.5f, 679}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RGBEffectTest, AHueOffTheHalfDegreesStillComesRoundAndEnds) {
  LoadEndless();
  SetHue(0.25f);
  StartPowerUp();
  for (int i = 0; i < 720; ++i) {
    Frame();
    EXPECT_LE(Hue(), 180.5f);
  }
  RunToJustBeforeTheEnd();
  int frames = 0;
  while (PowerUp() != nullptr && frames < 2000) {
    Frame();
    ++frames;
  }
  EXPECT_LT(frames, 730) << "the power-up did not end within a turn of the hue";
  EXPECT_FALSE(manager->DoubleRGB);
}

TEST_F(RGBEffectTest, CoinsRainFromOneSecondEveryOneAndAHalf) {
  LoadEndless();
  StartPowerUp();
  std::set<std::uint64_t> known;
  std::vector<double> times;
  // Six coins before the power-up could end.
  while (engine.time.time < start + 9.0) {
    Frame();
    for (fo::Coin* coin : Coins()) {
      if (!known.insert(coin->gameObject->Serial()).second) continue;
      times.push_back(engine.time.time - start);
      const platform::Vec2 p = coin->transform().Position();
      EXPECT_GE(p.x, -5.0f);
      EXPECT_LE(p.x, 5.0f);
      EXPECT_NEAR(p.y, 5.0f, 0.05f);
    }
  }
  const std::vector<double> expected{1.0, 2.5, 4.0, 5.5, 7.0, 8.5};
  ASSERT_EQ(times.size(), expected.size());
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], kFrame + 1e-9) << i;
}

TEST_F(RGBEffectTest, CoinsStopWhenNothingTaggedAsThePowerUpIsLeft) {
  LoadEndless();
  StartPowerUp();
  PowerUp()->gameObject->tag = "Untagged";
  const std::size_t before = Coins().size();
  Frames(4 * 128);
  EXPECT_EQ(Coins().size(), before);
  EXPECT_TRUE(manager->DoubleRGB);  // the rest of the power-up goes on
}

}  // namespace
}  // namespace sparkbot::test
