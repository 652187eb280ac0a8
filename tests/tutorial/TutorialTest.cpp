// The first-run help screen (freeze, pages, the ramp back to speed, who sees it) and the first
// run's timed hints, on the real "Endless" scene.
#include <string>
#include <vector>

#include "menus/FirstTime.h"
#include "platform/ui/TouchStandIn.h"
#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

// Plays the first-run help and the timed hints on the loaded scene, finding objects by their scene
// paths. A test first writes the saved player state with NewPlayer, then calls Load, which notes
// the scaled clock so that hint times can be measured from it. The help sets the time scale to 0,
// so the hints, which wait on scaled time, cannot start until a close button begins the ramp back
// to 1. Tests of the hints alone save one death, which keeps the help away.
constexpr const char* kHelp1 = "Canvas/FirstTimeScreen";
constexpr const char* kHelp2 = "Canvas/FirstTimeScreenP2";
constexpr const char* kTilt = "Canvas/TutorialHints/TiltAnimation";
constexpr const char* kText1 = "Canvas/TutorialHints/TutorialText1";
constexpr const char* kText2 = "Canvas/TutorialHints/TutorialText2";
constexpr const char* kText3 = "Canvas/TutorialHints/TutorialText3";
constexpr const char* kHaveFun = "Canvas/TutorialHints/HaveFunText";
constexpr const char* kWipe = "Canvas/RunInterface/Controls/RightButtons/WipeButton";
constexpr const char* kJump = "Canvas/RunInterface/Controls/RightButtons/JumpButton";
constexpr const char* kPause = "Canvas/RunInterface/PauseButton";

// Listed in order of appearance; ShownHints keeps this order, so its result can be compared with a
// plain list.
const std::vector<std::string> kHints{kTilt, kText1, kText2, kText3, kHaveFun};

class TutorialTest : public PauseFixture {
 protected:
  // A player who has never started a run; `deaths` > 0 keeps the help screen away so that the
  // hints run on unfrozen time.
  void NewPlayer(int deaths = 0, int controlMethod = 0) {
    // Removes the key, so a case that wants the tutorial already played must write it after
    // NewPlayer, not before.
    prefs->DeleteKey(saved::kHasPlayedTutorial);
    prefs->WriteInt(saved::kDeaths, deaths);
    prefs->WriteInt(saved::kControlMethod, controlMethod);
  }
  // Saved values must be written before this call, and a second call without NewPlayer carries on
  // with what the earlier run stored.
  void Load() {
    LoadEndless();
    loadedAt = engine.time.time;
  }
  // Frames until `s` scaled seconds have passed since the load.
  void UntilScaled(double s) {
    // The cap of 14400 frames, 120 s at 120 frames a second, ends the loop when the scaled clock
    // is frozen; the caller's expectations then fail instead of the test hanging.
    for (int i = 0; i < 120 * 120 && engine.time.time - loadedAt < s; ++i) Frame();
  }
  std::vector<std::string> ShownHints() const {
    std::vector<std::string> out;
    for (const std::string& h : kHints) {
      if (Shown(h)) out.push_back(h);
    }
    return out;
  }

  double loadedAt = 0.0;
};

// ---- help screen ----

TEST_F(TutorialTest, HelpFreezesTheFirstRunAndItsCloseRampsBackInNineTenths) {
  NewPlayer();
  Load();
  Frames(2);
  ASSERT_TRUE(Shown(kHelp1));
  EXPECT_FALSE(Shown(kHelp2));
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_EQ(engine.time.fixedDeltaTime, 0.0f);
  // Three real seconds follow, and the scaled clock must not move by even a rounding error, hence
  // the exact comparison.
  const double frozenAt = engine.time.time;
  Seconds(3);
  EXPECT_EQ(engine.time.time, frozenAt) << "the scaled clock must stand still behind the help";
  EXPECT_TRUE(ShownHints().empty()) << "the tutorial's first step waits on scaled time";

  Click(std::string(kHelp1) + "/Next");
  EXPECT_FALSE(Shown(kHelp1));
  EXPECT_TRUE(Shown(kHelp2));
  EXPECT_EQ(Scale(), 0.0f) << "turning the page does not unfreeze";

  Click(std::string(kHelp2) + "/Close");
  EXPECT_FALSE(Shown(kHelp1));
  EXPECT_FALSE(Shown(kHelp2));
  // The close button has already set 0.2 by the time the click returns, so that value is read here
  // and the later steps are appended to it.
  std::vector<float> seen{Scale()};
  for (float v : RampValues()) seen.push_back(v);
  const std::vector<float> expected{0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5) << "step " << i;
  EXPECT_EQ(Scale(), 1.0f) << "the ramp's overshoot is clamped to exactly 1";
  EXPECT_FLOAT_EQ(engine.time.fixedDeltaTime, 0.02f);

  // With time running again the tutorial's first hint arrives on its scaled second.
  UntilScaled(1.1);
  EXPECT_TRUE(Shown(kTilt));
}

// At a scale of 0.2 each frame adds 0.2 / 120 = 0.0017 scaled seconds, so a step of 0.01 takes
// about six frames. A ramp timed in real seconds would step too soon and fail.
TEST_F(TutorialTest, HelpStepsAreAHundredthOfAScaledSecondApart) {
  NewPlayer();
  Load();
  Frames(2);
  Click(std::string(kHelp1) + "/Close");
  ASSERT_NEAR(Scale(), 0.2f, 1e-6);
  const double closedAt = engine.time.time;
  while (Scale() < 0.25f && engine.time.time - closedAt < 1.0) Frame();
  // At 0.2 a 1/120 s frame is 0.0017 scaled seconds, so the step waits several frames.
  EXPECT_GE(engine.time.time - closedAt, 0.01 - 1e-9);
  // Landing on 0.3 shows that the wait ended in a single step of 0.1.
  EXPECT_NEAR(Scale(), 0.3f, 1e-6);
}

struct WhoSeesHelpCase {
  const char* name;
  int deaths;
  bool playedTutorial;
  int controlMethod;
  bool shown;
};

class WhoSeesHelp : public TutorialTest, public ::testing::WithParamInterface<WhoSeesHelpCase> {};

// The saved death count alone decides: with 0 deaths the help shows whatever the control method or
// the tutorial flag, and with 1 or more it does not.
TEST_P(WhoSeesHelp, EveryRunBeforeTheFirstDeath) {
  const WhoSeesHelpCase& c = GetParam();
  NewPlayer(c.deaths, c.controlMethod);
  if (c.playedTutorial) prefs->WriteInt(saved::kHasPlayedTutorial, 1);
  Load();
  Frames(2);
  EXPECT_EQ(Shown(kHelp1), c.shown);
  // Ties the freeze to the help, so a run without help must not be left at scale 0.
  EXPECT_EQ(Scale() == 0.0f, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Players, WhoSeesHelp,
                         ::testing::Values(WhoSeesHelpCase{"NewWithTilt", 0, false, 0, true},
                                           WhoSeesHelpCase{"NewWithOtherControls", 0, false, 2, true},
                                           WhoSeesHelpCase{"DiedOnce", 1, false, 0, false},
                                           WhoSeesHelpCase{"DiedOften", 7, true, 2, false},
                                           WhoSeesHelpCase{"SecondRunBeforeAnyDeath", 0, true, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialTest, HelpIsGoneAfterTheFirstDeathAndTheRestart) {
  NewPlayer();
  Load();
  Frames(2);
  ASSERT_TRUE(Shown(kHelp1));
  Click(std::string(kHelp1) + "/Close");
  // Lets the ramp finish, so the run ends at normal speed and not halfway through the unfreezing.
  RampValues();
  EndRun();
  Seconds(1);
  // This stored count is what the second load reads to leave the help out.
  ASSERT_EQ(prefs->ReadInt(saved::kDeaths, 0), 1);

  Load();
  Pick();
  Frames(2);
  EXPECT_FALSE(Shown(kHelp1));
  EXPECT_NE(Scale(), 0.0f);
}

// A run without a window is the same run: the help freezes it until its button is pressed, and
// the tutorial's hints then come on their timetable.
TEST_F(TutorialTest, AWindowlessRunWaitsForTheHelpsButtonThenRunsTheTutorial) {
  NewPlayer();
  Load();
  Frames(2);
  ASSERT_TRUE(Shown(kHelp1));
  Seconds(3);
  EXPECT_EQ(Scale(), 0.0f) << "nobody pressed the button";
  EXPECT_TRUE(ShownHints().empty());
  Click(std::string(kHelp1) + "/Close");
  Frames(1);
  EXPECT_FALSE(Shown(kHelp1));
  // Falls between the first hint at 1 s and the second at 4 s, so exactly one hint may be showing.
  // The three frozen seconds do not count.
  UntilScaled(1.05);
  EXPECT_EQ(ShownHints(), std::vector<std::string>{kTilt});
}

// ---- tutorial hints ----

struct HintStep {
  double at;                       // scaled seconds after the load
  std::vector<std::string> shows;  // what appears at that moment
};

TEST_F(TutorialTest, TheFirstRunsHintsAndButtonsAppearOnTheirTimetable) {
  NewPlayer(/*deaths=*/1);
  Load();
  Frames(1);
  ASSERT_TRUE(manager->tutorial);
  // The first run holds these buttons back; the steps below reveal them.
  for (const char* button : {kWipe, kJump, kPause}) EXPECT_FALSE(Shown(button)) << button;

  // The wipe button comes with the third text at 17 s, while jump and pause wait for the last step
  // at 25 s.
  const std::vector<HintStep> steps{
      {1, {kTilt}}, {4, {kText1}}, {11, {kText2}}, {17, {kText3, kWipe}}, {25, {kHaveFun, kJump, kPause}}};
  std::vector<std::string> expectShown;
  for (const HintStep& step : steps) {
    SCOPED_TRACE("step at " + std::to_string(step.at));
    // Each step is checked 0.05 s before and after its time, about six frames either way at full
    // speed.
    UntilScaled(step.at - 0.05);
    for (const std::string& item : step.shows) EXPECT_FALSE(Shown(item)) << item << " came early";
    EXPECT_TRUE(manager->tutorial);
    UntilScaled(step.at + 0.05);
    for (const std::string& item : step.shows) EXPECT_TRUE(Shown(item)) << item << " is late";
    // No step hides an earlier one.
    for (const std::string& item : expectShown) EXPECT_TRUE(Shown(item)) << item << " went away";
    // Added after the checks, so an item counts as an earlier one only from the next step on.
    expectShown.insert(expectShown.end(), step.shows.begin(), step.shows.end());
  }
  EXPECT_FALSE(manager->tutorial) << "the last step ends the tutorial, so pausing works again";
}

// The help promises that the jump key jumps; the tutorial holds the jump button back, and the key
// jumps all the same, then through the button once it shows.
TEST_F(TutorialTest, TheJumpKeyJumpsWhileTheTutorialHidesTheButton) {
  NewPlayer(/*deaths=*/1);
  Load();
  Seconds(1);
  ASSERT_FALSE(Shown(kJump));
  platform::TouchStandIns keys;
  auto jumpKey = [&] {
    EXPECT_TRUE(keys.Press(engine, *events, "jump"));
    Frame();
    keys.Release(*events, "jump");
    Seconds(1.5);  // up and down again
  };
  jumpKey();
  EXPECT_EQ(manager->jumps, 1);
  UntilScaled(25.1);
  ASSERT_TRUE(Shown(kJump));
  jumpKey();
  EXPECT_EQ(manager->jumps, 2);
}

TEST_F(TutorialTest, TheRunsEndHidesTheHintsButLeavesLaterStepsScheduled) {
  NewPlayer(/*deaths=*/1);
  Load();
  // Ten seconds lies between the steps at 4 s and 11 s, so two hints are up and the third is still
  // pending when the run ends.
  UntilScaled(10);
  ASSERT_TRUE(Shown(kTilt));
  ASSERT_TRUE(Shown(kText1));
  EndRun();
  Frame();
  EXPECT_TRUE(ShownHints().empty());
  // The end of the run slows time down; the next step still keeps its scaled 11 s.
  UntilScaled(10.95);
  EXPECT_FALSE(Shown(kText2));
  UntilScaled(11.05);
  EXPECT_TRUE(Shown(kText2));
  // The step shows its own text without bringing back the hints that the run's end hid.
  EXPECT_FALSE(Shown(kTilt));
}

struct NoTutorialCase {
  const char* name;
  bool playedTutorial;
  int controlMethod;
};

class NoTutorial : public TutorialTest, public ::testing::WithParamInterface<NoTutorialCase> {};

// Either a played tutorial or another control method is enough to skip the hints, and the buttons
// are then there from the first frame.
TEST_P(NoTutorial, ShowsEveryButtonAndNoHints) {
  const NoTutorialCase& c = GetParam();
  NewPlayer(/*deaths=*/1, c.controlMethod);
  if (c.playedTutorial) prefs->WriteInt(saved::kHasPlayedTutorial, 1);
  Load();
  Frames(1);
  EXPECT_FALSE(manager->tutorial);
  for (const char* button : {kWipe, kJump, kPause}) EXPECT_TRUE(Shown(button)) << button;
  // One second past the last step's time, so a step that still ran would have shown its hint by
  // now.
  UntilScaled(26);
  EXPECT_TRUE(ShownHints().empty());
  for (const char* button : {kWipe, kJump, kPause}) EXPECT_TRUE(Shown(button)) << button;
}

INSTANTIATE_TEST_SUITE_P(Runs, NoTutorial,
                         ::testing::Values(NoTutorialCase{"AfterTheTutorial", true, 0},
                                           NoTutorialCase{"OtherControls", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialTest, TheRunAfterTheTutorialShowsNothing) {
  NewPlayer(/*deaths=*/1);
  Load();
  ASSERT_TRUE(manager->tutorial);
  // The first run is left at 5 s, long before its last step at 25 s, yet the next load has no
  // tutorial: starting it is enough to use it up.
  UntilScaled(5);
  ASSERT_TRUE(Shown(kText1));

  Load();
  Pick();
  Frames(1);
  EXPECT_FALSE(manager->tutorial);
  EXPECT_TRUE(Shown(kPause));
  UntilScaled(26);
  EXPECT_TRUE(ShownHints().empty());
}

}  // namespace
}  // namespace sparkbot::test
