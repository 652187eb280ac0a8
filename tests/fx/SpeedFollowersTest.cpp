// What follows the time scale: the slow-motion look, the music's pitch with its pause and
// resume, the permanent slow motion and the camera shake.
#include <cmath>
#include <limits>

#include "cosmetics/PlayBGMusic.h"
#include "objects/PermSlowMo.h"
#include "objects/PitchMatchSpeed.h"
#include "objects/Shake.h"
#include "objects/SlowMoVignette.h"
#include "platform/ui/Graphic.h"
#include "tests/fx/FxFixture.h"

namespace sparkbot::test {
namespace {

class SpeedFollowersTest : public FxFixture {
 protected:
  // A ramp's step as the followers see it: the notice comes at the time scale given.
  void Notice(float timeScale) {
    engine.time.timeScale = timeScale;
    manager->InvokeSpeedChanging();
  }
  PitchMatchSpeed* Follower() const {
    return engine.FindWithTag("SoundManager")->GetComponent<PitchMatchSpeed>();
  }
};

// Absent strength means the store's default of 1.
constexpr float kAbsent = std::numeric_limits<float>::quiet_NaN();

struct LookCase {
  float strength;
  float timeScale;
  float chromatic, vignette, lens;  // as set
  float drawnVignette;              // the vignette drawn, within its range
};

class SlowMotionLookTest : public SpeedFollowersTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(SlowMotionLookTest, FollowsTheTimeScaleAndTheStoredStrength) {
  const LookCase c = GetParam();
  if (!std::isnan(c.strength)) prefs->WriteFloat(saved::kPostProcessing, c.strength);
  LoadEndless();
  Notice(c.timeScale);
  const platform::VolumeProfile& p = Profile();
  const auto* ca = p.TryGet<platform::ChromaticAberration>();
  const auto* vg = p.TryGet<platform::Vignette>();
  const auto* ld = p.TryGet<platform::LensDistortion>();
  EXPECT_NEAR(ca->intensity.value, c.chromatic, 1e-5f);
  EXPECT_NEAR(vg->intensity.value, c.vignette, 1e-5f);
  EXPECT_NEAR(ld->intensity.value, c.lens, 1e-5f);
  EXPECT_TRUE(ca->intensity.overrideState && vg->intensity.overrideState && ld->intensity.overrideState);
  if (c.strength != 0.0f) {
    const platform::PostProcessSettings drawn = Drawn();
    EXPECT_NEAR(drawn.chromaticAberration, std::clamp(c.chromatic, 0.0f, 1.0f), 1e-5f);
    EXPECT_NEAR(drawn.vignetteIntensity, c.drawnVignette, 1e-5f);
    EXPECT_NEAR(drawn.lensDistortion, std::clamp(c.lens, -1.0f, 1.0f), 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SlowMotionLookTest,
                         ::testing::Values(LookCase{kAbsent, 1.0f, 0.2f, -0.25f, 0.0f,
                                                    0.0f},  // normal speed: no bulge, no vignette
                                           LookCase{1.0f, 0.65f, 0.55f, 0.1f, -0.35f,
                                                    0.1f},  // the slow-motion floor
                                           LookCase{1.0f, 0.8f, 0.4f, -0.05f, -0.2f, 0.0f},
                                           LookCase{1.0f, 0.0f, 1.2f, 0.75f, -1.0f, 0.75f},  // paused
                                           LookCase{2.0f, 0.5f, 1.9f, 1.0f, -1.5f, 1.0f},
                                           // Without post-processing the lens is never bent, at any speed
                                           LookCase{0.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f},
                                           LookCase{0.0f, 0.65f, -0.65f, -0.65f, 0.0f, 0.0f},
                                           LookCase{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));

TEST_F(SpeedFollowersTest, TheSlowMotionPowerUpBendsThePictureAndTheSoundOnTheWayDownAndBack) {
  LoadEndless();
  ASSERT_NEAR(Mix("pitch"), 1.0f, 1e-6f);
  manager->HitSlowMO();
  float lowestPitch = 1.0f;
  float strongestBulge = 0.0f;
  for (int i = 0; i < 6 * 128; ++i) {
    Frame();
    lowestPitch = std::min(lowestPitch, Mix("pitch"));
    strongestBulge = std::min(strongestBulge, Drawn().lensDistortion);
    // Each notice comes before its step, so the followers are one step behind the ramp.
    EXPECT_NEAR(Mix("pitch"), engine.time.timeScale, 0.0021f);
  }
  EXPECT_NEAR(lowestPitch, 0.65f, 0.0021f);
  EXPECT_NEAR(strongestBulge, -0.35f, 0.0021f);
  EXPECT_NEAR(Drawn().chromaticAberration, 1.2f - engine.time.timeScale, 0.0021f);
  // And back to normal, 5 scaled seconds after the catch.
  for (int i = 0; i < 10 * 128; ++i) Frame();
  EXPECT_FLOAT_EQ(engine.time.timeScale, 1.0f);
  EXPECT_NEAR(Mix("pitch"), 1.0f, 0.0011f);
  EXPECT_NEAR(Drawn().lensDistortion, 0.0f, 0.0011f);
}

TEST_F(SpeedFollowersTest, PitchFollowsTheTimeScaleAndTheMusicPausesOncePerPause) {
  LoadEndless();
  platform::AudioSource* music = Music();
  ASSERT_TRUE(music->IsPlaying());

  // The first notice after the start, not paused: the music goes on and takes the pitch.
  Notice(0.8f);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(Mix("pitch"), 0.8f);

  Frames(64);
  Follower()->Pause(true);
  Notice(0.7f);
  EXPECT_TRUE(music->IsPaused());
  EXPECT_FLOAT_EQ(Mix("pitch"), 1.0f);  // held at normal pitch, not slowed down to nothing
  const double heldAt = music->Time();
  // Later notices of the pause ramp change nothing.
  Notice(0.3f);
  Notice(0.0f);
  Frames(64);
  EXPECT_TRUE(music->IsPaused());
  EXPECT_FLOAT_EQ(Mix("pitch"), 1.0f);
  EXPECT_DOUBLE_EQ(music->Time(), heldAt);

  Follower()->Pause(false);
  Notice(0.01f);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(Mix("pitch"), 0.01f);
  Frame();
  EXPECT_GE(music->Time(), heldAt);  // carries on from where it was held
  EXPECT_LT(music->Time(), heldAt + 0.05);
  Notice(0.5f);
  EXPECT_FLOAT_EQ(Mix("pitch"), 0.5f);

  // The next pause holds the music again.
  Follower()->Pause(true);
  Notice(0.4f);
  EXPECT_TRUE(music->IsPaused());
}

TEST_F(SpeedFollowersTest, PermanentSlowMotionHoldsHalfSpeedAgainstTheRamps) {
  LoadEndless();
  engine.CreateObject("PermSlowMo")->AddComponent<PermSlowMo>();
  manager->BackToNormalSpeed();
  for (int i = 0; i < 128; ++i) {
    Frame();
    ASSERT_FLOAT_EQ(engine.time.timeScale, 0.5f) << "frame " << i;
    ASSERT_FLOAT_EQ(engine.time.fixedDeltaTime, 0.1f);
  }
}

TEST_F(SpeedFollowersTest, CameraShakesAndComesBackToRest) {
  LoadEndless();
  platform::GameObject* cam = engine.FindWithTag("MainCamera");
  auto* s = cam->GetComponent<shake>();
  ASSERT_NE(s, nullptr);
  for (auto act : {&shake::CamShake, &shake::LessCamShake}) {
    const platform::Vec2 rest = cam->transform.localPosition;
    (s->*act)();
    float moved = 0.0f;
    for (int i = 0; i < 16; ++i) {
      Frame();
      moved = std::max(moved, std::abs(cam->transform.localPosition.x - rest.x));
    }
    EXPECT_GT(moved, 0.05f);
    Frames(64);
    EXPECT_NEAR(cam->transform.localPosition.x, rest.x, 1e-5f);
    EXPECT_NEAR(cam->transform.localPosition.y, rest.y, 1e-5f);
  }
}

TEST(SlowMoVignetteTest, ClearAtFullSpeedDarkestFromTheSlowMotionFloor) {
  struct Case {
    float timeScale, opacity;
  };
  for (Case c : {Case{1.0f, 0.0f}, Case{1.5f, 0.0f}, Case{0.825f, 0.15f}, Case{0.65f, 0.3f}, Case{0.0f, 0.3f},
                 Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
    EXPECT_NEAR(SlowMoVignette::OpacityAt(c.timeScale), c.opacity, 1e-5f) << c.timeScale;
  }
}

}  // namespace
}  // namespace sparkbot::test
