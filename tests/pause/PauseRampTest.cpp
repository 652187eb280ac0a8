// The pause and resume ramps: their steps in 32-bit arithmetic, what refuses a pause, and what
// a second press during a ramp does.
#include <algorithm>
#include <cmath>
#include <tuple>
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

// Slow motion's own ramps (down to 0.65, back up to 1 five seconds later) wait while the game
// is paused and while it climbs back: a step of theirs falling due in the frame where the pause
// ramp reached 0 used to lift the time scale to 0.001 and climb on behind the menu, and a
// descent step during the resume ramp ended the descent at once. Paused in each phase, on two
// neighbouring frames, the game stands at 0, the resume ends at 1, and slow motion picks up
// from there.
struct SlowMotionPauseCase {
  const char* phase;
  double pauseAfter;  // scaled seconds after the catch
  bool slowsAgainAfterResume;
};

class PauseDuringSlowMotion : public PauseRampTest,
                              public ::testing::WithParamInterface<std::tuple<SlowMotionPauseCase, int>> {};

TEST_P(PauseDuringSlowMotion, StandsAtZeroAndSlowMotionGoesOnAfterTheResume) {
  const auto& [c, extraFrames] = GetParam();
  manager->HitSlowMO();
  Seconds(c.pauseAfter);
  Frames(extraFrames);
  ASSERT_LT(Scale(), 1.0f) << c.phase;
  menu->Pause();
  Seconds(1.0);
  ASSERT_EQ(Scale(), 0.0f) << c.phase;
  Seconds(20.0);
  EXPECT_EQ(Scale(), 0.0f) << c.phase;

  menu->Resume();
  // The resume ramp climbs alone: every value it passes is above the last.
  float last = Scale();
  while (menu->changingSpeed) {
    Frame();
    EXPECT_GE(Scale(), last) << c.phase;
    last = Scale();
  }
  EXPECT_EQ(Scale(), 1.0f) << c.phase;
  EXPECT_FALSE(manager->SpeedRampsHeld());

  float lowest = 1.0f;
  for (int i = 0; i < 12 * 120; ++i) {
    Frame();
    lowest = std::min(lowest, Scale());
  }
  // A descent goes on down from 1 until its climb, which waited out the pause as well, takes
  // over; a climb that was under way simply ends. Either way the run is back at full speed.
  if (c.slowsAgainAfterResume) {
    EXPECT_LT(lowest, 0.8f) << c.phase;
  } else {
    EXPECT_EQ(lowest, 1.0f) << c.phase;
  }
  EXPECT_EQ(Scale(), 1.0f) << c.phase;
}

INSTANTIATE_TEST_SUITE_P(Phases, PauseDuringSlowMotion,
                         ::testing::Combine(::testing::Values(SlowMotionPauseCase{"descent", 1.0, true},
                                                              SlowMotionPauseCase{"climb", 6.5, false}),
                                            ::testing::Values(0, 1)));

// A fresh install with the tilt control is the tutorial run: its pause button is hidden, but the
// pause key pauses it, and its hints wait while it stands still.
class TutorialPauseTest : public PauseFixture {};

TEST_F(TutorialPauseTest, ThePauseKeyPausesTheTutorialAndItsHintsWait) {
  prefs->DeleteKey(saved::kHasPlayedTutorial);
  LoadEndless();
  ASSERT_TRUE(manager->tutorial);
  EXPECT_FALSE(Shown("Canvas/RunInterface/PauseButton"));
  Seconds(2);
  ASSERT_TRUE(Shown("Canvas/TutorialHints/TiltAnimation"));
  Escape();
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  RampValues();
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  // Far past the next hint's scaled 4 s: frozen time holds it back.
  Seconds(5);
  EXPECT_FALSE(Shown("Canvas/TutorialHints/TutorialText1"));

  Escape();
  RampValues();
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_FALSE(Shown("Canvas/RunInterface/PauseButton")) << "the tutorial still holds its button back";
  Seconds(2.5);
  EXPECT_TRUE(Shown("Canvas/TutorialHints/TutorialText1"));
  EXPECT_TRUE(manager->tutorial);
}

}  // namespace
}  // namespace sparkbot::test
