// The pause and resume ramps: their steps in 32-bit arithmetic, what refuses a pause, and what
// a second press during a ramp does.
#include <cmath>
#include <vector>

#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

class PauseRampTest : public PauseFixture {
 protected:
  void SetUp() override {
    LoadEndless();
    Frames(2);
    manager->SpeedChanging.Subscribe([this] { ++speedChanges; }, menu);
  }
  int speedChanges = 0;
};

struct PauseRampCase {
  float start;
  std::vector<float> steps;  // every value the time scale takes, the last one the ramp's end
};

class PauseRampSteps : public PauseRampTest, public ::testing::WithParamInterface<PauseRampCase> {};

TEST_P(PauseRampSteps, StepsDownByATenthAndStopsAtZero) {
  const PauseRampCase& c = GetParam();
  engine.time.timeScale = c.start;
  menu->Pause();
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_TRUE(menu->changingSpeed);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  EXPECT_TRUE(Shown("Canvas/PauseBackground"));
  EXPECT_FALSE(Shown("Canvas/RunInterface"));

  std::vector<float> seen = RampValues();
  ASSERT_EQ(seen.size(), c.steps.size());
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.steps[i], 1e-6) << "step " << i;
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_FALSE(menu->changingSpeed);
  EXPECT_EQ(speedChanges, static_cast<int>(c.steps.size()));
  EXPECT_TRUE(PauseMenu::GameIsPaused);
}

// From 1 the ninth subtraction lands just below 0.1 and ends the ramp; from 0.5 the fourth
// lands just above it, so one more step is taken.
INSTANTIATE_TEST_SUITE_P(
    Starts, PauseRampSteps,
    ::testing::Values(PauseRampCase{1.0f, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.0f}},
                      PauseRampCase{0.5f, {0.4f, 0.3f, 0.2f, 0.1f, 0.0f}},
                      PauseRampCase{0.65f, {0.55f, 0.45f, 0.35f, 0.25f, 0.15f, 0.0f}}));

TEST_F(PauseRampTest, FirstStepWaitsATenthOfAScaledSecond) {
  const double pausedAt = engine.time.time;
  menu->Pause();
  while (Scale() == 1.0f && engine.time.time - pausedAt < 1.0) Frame();
  EXPECT_GE(engine.time.time - pausedAt, 0.1 - 1e-9);
  EXPECT_LT(engine.time.time - pausedAt, 0.1 + 1.0 / 120);
  EXPECT_NEAR(Scale(), 0.9f, 1e-6);
}

class ResumeFrom : public PauseRampTest, public ::testing::WithParamInterface<float> {};

TEST_P(ResumeFrom, ClimbsByHundredthsToExactlyOne) {
  engine.time.timeScale = GetParam();
  menu->Pause();
  RampValues();
  ASSERT_EQ(Scale(), 0.0f);
  speedChanges = 0;

  const double startedAt = engine.time.unscaledTime;
  menu->Resume();
  // The first step runs at once.
  EXPECT_NEAR(Scale(), 0.01f, 1e-7);
  EXPECT_NEAR(engine.time.fixedDeltaTime, 0.01f * 0.02f, 1e-9);
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_FALSE(Shown("Canvas/PauseBackground"));
  EXPECT_TRUE(Shown("Canvas/RunInterface"));

  double endedAt = startedAt;
  while (Scale() != 1.0f && engine.time.unscaledTime - startedAt < 10.0) {
    Frame();
    endedAt = engine.time.unscaledTime;
  }
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_NEAR(engine.time.fixedDeltaTime, 0.02f, 1e-6);
  EXPECT_FALSE(menu->changingSpeed);
  // The hundredth increment gives 0.9999993 and ends the climb.
  EXPECT_EQ(speedChanges, 100);
  // Each step waits for a frame whose scaled time reaches it: at 120 frames a second the slow
  // start makes the climb last about 2.6 seconds of real time.
  EXPECT_GT(endedAt - startedAt, 2.0);
  EXPECT_LT(endedAt - startedAt, 3.5);
}

// Also a run slowed by slow motion comes back at full speed.
INSTANTIATE_TEST_SUITE_P(Scales, ResumeFrom, ::testing::Values(1.0f, 0.65f));

TEST_F(PauseRampTest, PauseKeyDuringEitherRampChangesNothing) {
  Escape();
  ASSERT_TRUE(menu->changingSpeed);
  Escape();  // during the pause ramp: a resume request, refused
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  RampValues();
  EXPECT_EQ(Scale(), 0.0f);

  Escape();  // resume
  ASSERT_TRUE(menu->changingSpeed);
  ASSERT_FALSE(PauseMenu::GameIsPaused);
  Escape();  // during the resume ramp: a pause request, refused
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  RampValues();
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(PauseMenu::GameIsPaused);
}

TEST_F(PauseRampTest, AtTimeScaleZeroPauseOnlyHidesTheRunInterface) {
  engine.time.timeScale = 0.0f;
  const std::size_t pending = engine.PendingScheduledCalls();
  menu->Pause();
  EXPECT_FALSE(Shown("Canvas/RunInterface"));
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  EXPECT_FALSE(menu->changingSpeed);
  EXPECT_EQ(engine.PendingScheduledCalls(), pending);  // no ramp begun

  // Once time runs again the key opens the menu as usual.
  engine.time.timeScale = 1.0f;
  Escape();
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
}

TEST_F(PauseRampTest, EndOfRunStopsThePauseRampWhereItIs) {
  menu->Pause();
  Seconds(0.13);  // the first two steps
  const float during = Scale();
  ASSERT_LT(during, 0.9f);
  ASSERT_GT(during, 0.0f);
  EndRun();
  Frame();
  // The death screen has taken over: pages closed, not paused, and time heads for 0.65.
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_FALSE(Shown("Canvas/PauseBackground"));
  EXPECT_TRUE(Shown("Canvas/DeathScreen"));
  Seconds(4.0);
  EXPECT_EQ(Scale(), 0.65f);
}

// A fresh install with the tilt control is the tutorial run, which may not be paused.
class TutorialPauseTest : public PauseFixture {};

TEST_F(TutorialPauseTest, RefusedDuringTheTutorialAndAllowedAfterIt) {
  prefs->DeleteKey(saved::kHasPlayedTutorial);
  LoadEndless();
  ASSERT_TRUE(manager->tutorial);
  Escape();
  Seconds(0.5);
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_TRUE(Shown("Canvas/RunInterface"));

  manager->tutorial = false;
  Escape();
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  RampValues();
  EXPECT_EQ(Scale(), 0.0f);
}

}  // namespace
}  // namespace sparkbot::test
