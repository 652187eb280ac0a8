// The run's debug-console commands act through play's own operations and refuse bad input.
#include <gtest/gtest.h>

#include "RunFixture.h"
#include "keys/Keys.h"

namespace sparkbot::test {
namespace {

// Drives a run through the debug console and checks both the reply text and the effect on the
// manager and the store. Run passes a command name and its arguments to the engine's console,
// which answers with an ok flag and a text: the new value on success, the reason on failure.
// Commands that act on a run need a manager in the scene, while those that change saved data work
// without one. The tables cover good and bad input, and the single tests cover limits, scene
// changes and failed writes.
class RunConsoleTest : public RunFixture {
 protected:
  platform::Console::Result Run(const std::string& name, std::vector<std::string> args = {}) {
    return engine.console.Run(name, args);
  }
};

// Commands run in order within one run, with the text that the last of them must return.
struct ConsoleCase {
  const char* name;
  std::vector<std::vector<std::string>> commands;  // each: name, args...
  std::string lastResult;
};

class ConsoleCommands : public RunConsoleTest, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleCommands, GiveTheirResult) {
  LoadEndless();
  platform::Console::Result r;
  for (const auto& c : GetParam().commands) {
    // The first element is the command and the rest are its arguments, so a list of one element
    // calls the command without arguments. A failure stops the case at once, because later results
    // build on earlier commands.
    r = Run(c[0], std::vector<std::string>(c.begin() + 1, c.end()));
    ASSERT_TRUE(r.ok) << c[0] << ": " << r.text;
  }
  EXPECT_EQ(r.text, GetParam().lastResult);
}

// The run starts with 3 health, so one hit leaves 2, five stop at 0 and healing by 2 gives 5.
// Score, coins and run jumps add up over two calls, while deaths replaces the stored total. The
// run state is read before any frame has passed, hence the timer of 0 and the speed still at its
// starting 2.5.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleCommands,
    ::testing::Values(ConsoleCase{"AddScore", {{"addscore", "3"}, {"addscore", "4"}}, "score=7"},
                      ConsoleCase{"DamageDefaultsToOneHit", {{"damage"}}, "health=2"},
                      ConsoleCase{"DamageAtZeroStaysZero", {{"damage", "5"}}, "health=0"},
                      ConsoleCase{"Heal", {{"heal", "2"}}, "health=5"},
                      ConsoleCase{"Coins", {{"coins", "5"}, {"coins", "6"}}, "money=11"},
                      ConsoleCase{"Deaths", {{"deaths", "99"}}, "deaths=99"},
                      ConsoleCase{"Jumps", {{"jumps", "1000"}}, "totalJumps=1000"},
                      ConsoleCase{"RunJumps", {{"runjumps", "2"}, {"runjumps", "3"}}, "jumps=5"},
                      ConsoleCase{"SignIn", {{"signedin", "1"}}, "playServices=1"},
                      ConsoleCase{"Award", {{"damage", "3"}, {"award"}}, "queued=0"},
                      ConsoleCase{"Highscore", {{"addscore", "12"}, {"highscore"}}, "HighScore=12"},
                      ConsoleCase{"RunState",
                                  {{"addscore", "2"}, {"damage"}, {"run"}},
                                  "score=2 health=2 timer=0 gameSpeed=2.5 gameOver=0 timeScale=1"}),
    [](const auto& info) { return info.param.name; });

// The third hit ends the run after two waits of 3.5 seconds, so the stored play time is about 7.
// The wait that follows the last hit lies after the end and must not be added.
TEST_F(RunConsoleTest, ThreeHitsThroughTheConsoleEndTheRunLikePlay) {
  GameManager* m = LoadEndless();
  Run("runjumps", {"4"});
  for (int i = 0; i < 3; ++i) {
    Run("damage");
    engine.Advance(3.5);
  }
  EXPECT_TRUE(m->GameOver());
  EXPECT_EQ(prefs->ReadInt(saved::kDeaths, 0), 2) << "the fixture's player had died once before";
  EXPECT_EQ(prefs->ReadInt(saved::kTotalJumps, 0), 4);
  EXPECT_NEAR(prefs->ReadFloat(saved::kPlaytime, 0.0f), 7.0f, 0.05f);
}

// A command line the console must refuse, name first.
struct BadCase {
  const char* name;
  std::vector<std::string> command;
};

class BadConsoleInput : public RunConsoleTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadConsoleInput, IsRefusedAndChangesNothing) {
  GameManager* m = LoadEndless();
  // The snapshot is taken after the load, since starting a run can itself write to the store, as
  // the tutorial mark does.
  const auto before = prefs->Snapshot();
  const auto& c = GetParam().command;
  auto r = Run(c[0], std::vector<std::string>(c.begin() + 1, c.end()));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.text.empty());
  EXPECT_EQ(prefs->Snapshot(), before);
  EXPECT_EQ(m->Score(), 0);
  EXPECT_EQ(m->HealthSystem().GetHP(), 3);
}

// The out-of-range number is larger than an int can hold, whose maximum is 2147483647. A missing
// argument is an error for deaths, although damage accepts none and takes it as one hit.
INSTANTIATE_TEST_SUITE_P(
    Table, BadConsoleInput,
    ::testing::Values(BadCase{"NotANumber", {"addscore", "many"}}, BadCase{"Negative", {"coins", "-5"}},
                      BadCase{"Fraction", {"damage", "1.5"}}, BadCase{"Missing", {"deaths"}},
                      BadCase{"TooMany", {"heal", "1", "2"}}, BadCase{"OutOfRange", {"jumps", "99999999999"}},
                      BadCase{"SignInWord", {"signedin", "yes"}}),
    [](const auto& info) { return info.param.name; });

// The command has to look for an existing manager without going through GameManager::Instance(),
// which would create one in an empty scene. The lookup by tag afterwards confirms that none was
// made.
TEST_F(RunConsoleTest, RunCommandsOutsideARunFailWithoutMakingAManager) {
  LoadEndless();
  engine.LoadScene("Empty");
  Frame();
  auto r = Run("addscore", {"1"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "no run in this scene");
  EXPECT_EQ(engine.FindWithTag("GameManager"), nullptr);
  EXPECT_TRUE(Run("coins", {"1"}).ok) << "saved-data commands work anywhere";
}

TEST_F(RunConsoleTest, CoinsStopAtTheLargestBalance) {
  LoadEndless();
  prefs->WriteInt(saved::kMoney, 2147483000);
  // 2147483000 + 1000 would pass the largest int by 353, so the balance stops at 2147483647 and
  // the command still reports it as its result.
  EXPECT_EQ(Run("coins", {"1000"}).text, "money=2147483647");
}

// A write the store refuses is the command's error, with the store's reason.
TEST_F(RunConsoleTest, SavedDataCommandsFailWhenTheStoreRefuses) {
  LoadEndless();
  prefs->WriteInt(saved::kMoney, 5);
  // Writes are made to fail only after the balance of 5 is stored, so the final check can show
  // that the refused command left it alone.
  prefs->failWrites = "the disk is full";
  for (const char* name : {"coins", "deaths", "jumps"}) {
    auto r = Run(name, {"3"});
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.text, "could not save: the disk is full") << name;
  }
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, 0), 5);
}

}  // namespace
}  // namespace sparkbot::test
