// One attempt: its clock, the end when the character drops below the screen (the best time kept
// only when beaten), and the pause, which stops time and takes no jumps.
#include <string>

#include "keys/Keys.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platformer/PlatformerRun.h"
#include "tests/platformer/PlatformerFixture.h"

namespace sparkbot::test {
namespace {

// Sets up a camera, the ledge, the character and the attempt's texts and panels, then runs the
// engine and checks how PlatformerRun moves between playing, paused and over. The character must
// be made before the run is wired, since movement is null until then. Tests read the outcome from
// the run's timer, the panels' active state, the texts and the stored best time. Time passes only
// through Seconds and Frame, so input and state changes show after one of them.
class AttemptTest : public PlatformerTest {
 protected:
  void SetUp() override {
    platform::GameObject* cam = engine.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<platform::Camera>()->orthographicSize = 5.0f;  // the screen's bottom at y -5
    MakeGround();
    MakeCharacter();
    auto text = [this](const char* name) {
      return engine.CreateObject(name)->AddComponent<platform::Text>();
    };
    hud = engine.CreateObject("Hud");
    pausePanel = engine.CreateObject("PausePanel");
    endPanel = engine.CreateObject("EndPanel");
    platform::GameObject* o = engine.CreateObject("Attempt");
    run = o->AddComponent<PlatformerRun>();
    run->character = movement;
    run->timeText = text("Time");
    run->resultText = text("Result");
    run->bestText = text("Best");
    run->hud = hud;
    run->pausePanel = pausePanel;
    run->endPanel = endPanel;
  }
  // x 20 is far beyond the ledge's right edge at 2, and Place clears the velocity, so the fall
  // starts from rest. Two seconds leave time to drop below the screen and for the attempt to end.
  void DropOffTheLedge() {
    Place({20.0f, 0.0f});  // off the ledge
    Seconds(2.0);
  }

  PlatformerRun* run = nullptr;
  platform::GameObject* hud = nullptr;
  platform::GameObject* pausePanel = nullptr;
  platform::GameObject* endPanel = nullptr;
};

TEST_F(AttemptTest, ClockRunsWhileTheCharacterStandsOnScreen) {
  Seconds(3.0);
  EXPECT_FALSE(pausePanel->ActiveSelf());
  EXPECT_FALSE(endPanel->ActiveSelf());
  EXPECT_NEAR(run->Timer, 3.0f, 0.02f);
  EXPECT_FALSE(run->Over());
  EXPECT_EQ(run->timeText->text, "3.0 s");
}

struct FallCase {
  const char* name;
  float storedBest;  // < 0: none stored
  bool newBest;
};

class Fall : public AttemptTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(Fall, BelowTheScreenEndsTheAttemptAndKeepsTheBestTime) {
  const FallCase& c = GetParam();
  // The best time is stored before the clock runs, so it is there when the attempt ends. With a
  // negative value nothing is written, which stands for a first attempt.
  if (c.storedBest >= 0.0f) prefs->WriteFloat(saved::kPlatformerBestTime, c.storedBest);
  Seconds(1.0);
  DropOffTheLedge();
  ASSERT_TRUE(run->Over());
  // The top of the 1 x 1 box passed y -5.5: half a unit below the screen's bottom edge.
  EXPECT_LT(character->transform.Position().y, -5.9f);
  const float survived = run->Timer;
  // One second on the ledge plus the fall lands between these bounds, above the stored best of 1
  // and below that of 100, so each case takes its intended branch.
  EXPECT_GT(survived, 1.5f);
  EXPECT_LT(survived, 3.0f);
  EXPECT_TRUE(endPanel->ActiveSelf());
  EXPECT_FALSE(hud->ActiveSelf());
  EXPECT_TRUE(movement->gameOver);
  EXPECT_EQ(run->resultText->text.rfind("Time: ", 0), 0u) << run->resultText->text;
  if (c.newBest) {
    EXPECT_EQ(prefs->ReadFloat(saved::kPlatformerBestTime, -1.0f), survived);
    // "Time: " is six characters long, so substr(6) leaves just the formatted time: "Time: 2.1 s"
    // gives "New best: 2.1 s".
    EXPECT_EQ(run->bestText->text, "New best: " + run->resultText->text.substr(6));
  } else {
    EXPECT_EQ(prefs->ReadFloat(saved::kPlatformerBestTime, -1.0f), c.storedBest);
    EXPECT_EQ(run->bestText->text, "Best: 100.0 s");
  }

  // The clock has stopped, the character hangs where it left the screen, and the pause key
  // no longer opens the panel (it leaves for the main menu).
  const float y = character->transform.Position().y;
  Seconds(1.0);
  EXPECT_EQ(run->Timer, survived);
  EXPECT_NEAR(character->transform.Position().y, y, 1e-4);
  run->PauseGame();
  EXPECT_FALSE(pausePanel->ActiveSelf());
  EXPECT_EQ(engine.time.timeScale, 1.0f);
}

// The generator turns each case's name into part of the test's name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Bests, Fall,
                         ::testing::Values(FallCase{"FirstAttempt", -1.0f, true},
                                           FallCase{"BeatsTheBest", 1.0f, true},
                                           FallCase{"ShortOfTheBest", 100.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The player turning away from the window pauses an attempt in play, and a paused one stays so.
TEST_F(AttemptTest, TurningAwayPausesAnAttemptInPlay) {
  Seconds(0.5);
  for (int i = 0; i < 2; ++i) {
    engine.application().focusLost.Raise();
    Frame();
    EXPECT_TRUE(run->Paused()) << i;
    EXPECT_TRUE(pausePanel->ActiveSelf()) << i;
    EXPECT_EQ(engine.time.timeScale, 0.0f) << i;
  }
}

TEST_F(AttemptTest, PauseKeyStopsTimeTakesNoJumpAndResumes) {
  Seconds(0.5);
  // The key is released in a frame of its own; the run must still be paused afterwards, so letting
  // go does not undo the pause.
  Drive("press", {"<Keyboard>/escape"});
  Frame();
  Drive("release", {"<Keyboard>/escape"});
  Frame();
  ASSERT_TRUE(run->Paused());
  EXPECT_EQ(engine.time.timeScale, 0.0f);
  EXPECT_TRUE(pausePanel->ActiveSelf());
  EXPECT_FALSE(hud->ActiveSelf());
  const float timer = run->Timer;
  const platform::Vec2 at = character->transform.Position();

  Drive("press", {"<Keyboard>/space"});
  Drive("press", {"<Keyboard>/d"});
  Seconds(2.0);
  EXPECT_EQ(run->Timer, timer);
  EXPECT_EQ(character->transform.Position(), at);
  // Space is let go before resuming, so a later jump could only come from a press remembered
  // during the pause. D stays down to show that a held key counts once time runs again.
  Drive("release", {"<Keyboard>/space"});
  Frame();

  run->Resume();
  EXPECT_EQ(engine.time.timeScale, 1.0f);
  EXPECT_FALSE(pausePanel->ActiveSelf());
  EXPECT_TRUE(hud->ActiveSelf());
  Seconds(0.5);
  EXPECT_GT(run->Timer, timer + 0.4f);
  // At speed 4, half a second covers about 2 units, so more than 1 leaves a wide margin.
  EXPECT_GT(character->transform.Position().x, at.x + 1.0f) << "D, still held, moves it again";
  EXPECT_LE(body->Velocity().y, 0.1f) << "the jump pressed while paused was not kept for later";
}

}  // namespace
}  // namespace sparkbot::test
