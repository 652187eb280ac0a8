// The scenario driver: script checking, and the program run end to end on a scratch data folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "app/PlatformCommands.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using RunResult = sparkbot::test::ProgramRun;

// Runs the built program headless on a script, in a fresh data folder.
class ProgramTest : public ::testing::Test {
 protected:
  // Calls within one test share the runner and so its data folder, which is how a second run can
  // read what the first one stored.
  RunResult Run(const std::string& script, const std::string& extra = "") {
    return runner.Run(script, extra);
  }

  // Runs the program on a script as Run does, in a child limited to files of `maxFileBytes`.
  RunResult RunWithFileLimit(const std::string& script, rlim_t maxFileBytes) {
    // The script lies beside the data folder, not in it, so only the parent is created and the
    // program still starts without a data folder of its own.
    fs::create_directories(dataDir.parent_path());
    fs::path scriptFile = dataDir.string() + ".script";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the child opens it.
    std::ofstream(scriptFile) << script;
    int fds[2];
    RunResult r;
    if (pipe(fds) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      // Set in the child, after the fork, so the test process keeps its own limit; the limit
      // survives execl. A write past it raises SIGXFSZ, which kills a process that neither ignores
      // nor handles it.
      rlimit limit{maxFileBytes, maxFileBytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      // Named strings keep the c_str() pointers valid until execl has read them.
      const std::string data = dataDir.string(), scriptPath = scriptFile.string();
      execl(SPARKBOT_PROGRAM, SPARKBOT_PROGRAM, "--headless", "--data-dir", data.c_str(), "--script",
            scriptPath.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit skips the exit handlers and stream buffers the child
      // copied from the test process, which would otherwise run or be written twice.
      _exit(127);
    }
    // The parent must drop its copy of the write end, or read would never report the end of the
    // output and the loop would hang.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.raw.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the output is drained: a child that fills the pipe blocks until someone
    // reads, so waiting first could deadlock.
    waitpid(pid, &status, 0);
    // A run ended by a signal gets a code above 128, for example 137 for SIGKILL (9), so it cannot
    // pass for the program's own exit status 1 or 2.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::istringstream in(r.raw);
    // With exceptions off, a line that is not JSON becomes a discarded value, which a test can
    // detect, instead of throwing here.
    for (std::string line; std::getline(in, line);) r.lines.push_back(json::parse(line, nullptr, false));
    fs::remove(scriptFile);
    return r;
  }

  // The test's name is part of the folder's name, so tests running side by side do not share a
  // store.
  sparkbot::test::ProgramRunner runner{std::string("driver-") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Initialized from runner, so it has to stay declared after it.
  fs::path dataDir = runner.DataDir();
};

// Blank lines and comments count towards the line number: in the second case the bad `advance` is
// the third line though it is the first command. Messages are compared whole, so rewording one in
// the parser means changing it here.
TEST(DriverParse, BadLinesNameTheirLineNumber) {
  sparkbot::DriverCommands commands;
  sparkbot::AddCoreCommands(commands);
  sparkbot::AddPlatformCommands(commands);
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"load Endless\nfly away\n", "line 2: unknown command \"fly\""},
      {"\n# comment\nadvance\n", "line 3: usage: advance SECONDS"},
      {"advance -1\n", "line 1: advance: seconds must be a number from 0 to 3600"},
      {"set money int lots\n", "line 1: set: value is not a whole number from -2147483648 to 2147483647"},
      {"set money double 1\n", "line 1: set: type must be int, float or string, not \"double\""},
      {"echo \"unclosed\n", "line 1: unclosed quote"},
      {"log since\n", "line 1: log: \"since\" needs a value"},
      // Negative ids are the system's: -1 is the mouse, the lowest lifts every finger.
      {"touch -1 began 5 5\n", "line 1: touch: touch id -1 is below 0"},
      {"touch 1 began 5\n",
       "line 1: touch: touch takes an id, a phase (began, moved, ended, canceled) and optionally x y"},
      {"screen safearea 0 0 1080\n", "line 1: screen: screen takes nothing, or safearea X Y W H"},
      {"screen safearea 0 0 0 1920\n", "line 1: screen: the safe area needs a width and a height above 0"},
      {"screen safearea -5 0 100 100\n",
       "line 1: screen: the safe area starts inside the screen (X, Y >= 0)"},
  };
  for (const auto& c : cases) {
    std::vector<sparkbot::ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(sparkbot::ParseScript(c.script, commands, lines, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
  std::vector<sparkbot::ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(sparkbot::ParseScript("echo \"two words\" # note\n\nframes 3\n", commands, lines, error))
      << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].args, (std::vector<std::string>{"two words"}));
  EXPECT_EQ(lines[1].number, 3);
}

// A component whose state has its own "type" and "enabled" (as the cosmetics' managers do).
struct Impostor : platform::Component {
  // "type" and "enabled" clash with the keys DescribeTree reports for a component, while "count"
  // does not and has to come through.
  void Describe(json& out) const override {
    out["type"] = "Skin";
    out["enabled"] = true;
    out["count"] = 3;
  }
};

TEST(DriverTree, ComponentsKeepTheirOwnTypeWhateverTheyDescribe) {
  platform::Engine engine;
  platform::GameObject* o = engine.CreateObject("Shop");
  // Disabled on purpose: Describe claims true, so a false in the tree shows that the component's
  // real state won.
  o->AddComponent<Impostor>()->SetEnabled(false);
  json c = sparkbot::DescribeTree(*o)["components"][0];
  EXPECT_EQ(c["type"], "Impostor");
  EXPECT_EQ(c["enabled"], false);
  EXPECT_EQ(c["count"], 3) << "the rest of its state is kept";
}

// Every number is read and range-checked before anything runs: a line the check passes cannot
// throw, wrap or run for hours once it runs.
TEST(DriverParse, NumbersOutsideTheirRangeAreBadLines) {
  sparkbot::DriverCommands commands;
  sparkbot::AddCoreCommands(commands);
  // Several values sit just past a limit: 2147483648 is one above the largest int, 432001 one
  // above the frames accepted below, and 1e39 is beyond the largest float, about 3.4e38.
  const char* bad[] = {
      "set k float 1e39",     "set k float -3.5e38",
      "set k float 1e999",    "set k float nan",
      "set k int 2147483648", "set k int -2147483649",
      "set k int 1.0",        "timescale 1e39",
      "timescale 101",        "timescale -0.5",
      "frames 2147483647",    "frames 432001",
      "advance 1e12",         "advance 3600.5",
      "advance inf",          "log since 99999999999999999999999",
      "log since -1",         "log since 1.5",
  };
  for (const char* line : bad) {
    std::vector<sparkbot::ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(sparkbot::ParseScript(std::string("echo first\n") + line + "\n", commands, lines, error))
        << line;
    // rfind with position 0 looks only at the start, so this is a "starts with" test.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << line << ": " << error;
  }
  // Too small is not out of range: 1e-39 is a subnormal float, 1e-320 a subnormal double, and
  // 1e-400 rounds to zero. 18446744073709551615 is the largest unsigned 64-bit value.
  const char* good[] = {"set k float 1e-39", "set k float 3.4e38", "set k int -2147483648",
                        "timescale 1e-400",  "timescale 100",      "advance 1e-320",
                        "advance 3600",      "frames 432000",      "log since 18446744073709551615"};
  for (const char* line : good) {
    std::vector<sparkbot::ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(sparkbot::ParseScript(line, commands, lines, error)) << line << ": " << error;
  }
}

TEST_F(ProgramTest, PreferencesWrittenByOneRunAreReadByTheNext) {
  RunResult first = Run("set money int 42\nset name string \"Ada L\"\n");
  ASSERT_EQ(first.exitCode, 0) << first.raw;
  RunResult second = Run("get money\nget name\nget money float\n");
  ASSERT_EQ(second.exitCode, 0) << second.raw;
  ASSERT_EQ(second.lines.size(), 3u);
  EXPECT_EQ(second.lines[0]["value"], 42);
  EXPECT_EQ(second.lines[1]["value"], "Ada L");
  EXPECT_EQ(second.lines[2]["value"], 0.0) << "another type reads as the default";
}

TEST_F(ProgramTest, BadLineExitsTwoAndTouchesNoStore) {
  // The first line is valid, so the missing data folder proves that the whole script is checked
  // before its first command runs.
  RunResult r = Run("set money int 5\nadvance soon\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.lines.empty()) << "nothing ran: " << r.raw;
  EXPECT_FALSE(fs::exists(dataDir)) << "the store was not even opened";
}

TEST_F(ProgramTest, FailingCommandStopsTheScriptWithItsError) {
  // A scene's name is looked up when `load` runs, not when the script is checked, so this exits
  // with 1 rather than 2 and the earlier echo has already printed.
  RunResult r = Run("echo before\nload Nowhere\necho after\n");
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1]["line"], 2);
  EXPECT_EQ(r.lines[1]["error"], "no scene named \"Nowhere\"");
}

TEST_F(ProgramTest, AdvanceMovesTheClocksAndTimeScaleFreezesTheScaledOne) {
  RunResult r = Run("advance 0.5\ntimescale 0\nadvance 0.5\n", "--fps 60");
  ASSERT_EQ(r.exitCode, 0) << r.raw;
  // Half a second at 60 frames per second is 30 frames. With the scale at 0 the second advance
  // adds to realTime only, leaving time at 0.5 and realTime at 1.0.
  EXPECT_EQ(r.lines[0]["frame"], 30);
  EXPECT_NEAR(r.lines[2]["time"].get<double>(), 0.5, 1e-6);
  EXPECT_NEAR(r.lines[2]["realTime"].get<double>(), 1.0, 1e-6);
}

// Numbers at the edges of what the check accepts run as the check read them.
TEST_F(ProgramTest, NumbersTheCheckAcceptedRun) {
  RunResult r = Run("set tiny float 1e-39\nget tiny\ntimescale 1e-400\nadvance 1e-320\nlog since 99999\n");
  ASSERT_EQ(r.exitCode, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 5u);
  // The subnormal float must come back from the store above zero, while the time scale of 1e-400
  // has become exactly 0.
  EXPECT_GT(r.lines[1]["value"].get<double>(), 0.0);
  EXPECT_EQ(r.lines[2]["timeScale"], 0.0);
  EXPECT_TRUE(r.lines[4]["lines"].empty());
}

// A run-time error that quotes bytes which are not UTF-8 is still one JSON line.
TEST_F(ProgramTest, ErrorsQuotingBytesThatAreNotUtf8AreStillJson) {
  // The bytes ff, fe and c0 never occur in valid UTF-8. By default nlohmann's dump throws on such
  // text, so an error quoting it raw could not be printed.
  for (const char* script : {"load \xff\n", "click \"Canvas/\xfe\"\n", "console \xff\xc0\n",
                             "disconnect \xff\n", "value \xff 1\n"}) {
    RunResult r = Run(script);
    EXPECT_EQ(r.exitCode, 1) << script << r.raw;
    ASSERT_EQ(r.lines.size(), 1u) << script << r.raw;
    EXPECT_FALSE(r.lines[0].is_discarded()) << r.raw;
    EXPECT_EQ(r.lines[0]["line"], 1);
    EXPECT_TRUE(r.lines[0]["error"].is_string());
  }
}

// A file-size limit (as a full disk) makes a write fail: the game is not killed by the signal, the
// failed `set` is the script's error, and every `set` acknowledged before it is stored.
TEST_F(ProgramTest, WriteThatCannotBeStoredIsAnErrorAndNoAcknowledgedOneIsLost) {
  std::string script;
  // Sixty values of 2000 bytes make about 120,000 bytes against a limit of 40,960, so a write has
  // to fail before the script ends.
  for (int i = 0; i < 60; ++i)
    script += "set k" + std::to_string(i) + " string " + std::string(2000, 'v') + "\n";
  RunResult r = RunWithFileLimit(script, 40 * 1024);
  ASSERT_EQ(r.exitCode, 1) << "killed or wrongly successful: " << r.raw.substr(0, 300);
  ASSERT_FALSE(r.lines.empty());
  const json& last = r.lines.back();
  EXPECT_TRUE(last.contains("error")) << last.dump();
  // Each command prints one line and the failing one is the last, so its script line number equals
  // the number of lines printed.
  EXPECT_EQ(last["line"], static_cast<int>(r.lines.size()));
  EXPECT_LT(r.lines.size(), 60u) << "the limit was never reached";

  std::string check;
  // Stops before the last line, which holds the error and no acknowledged key.
  for (std::size_t i = 0; i + 1 < r.lines.size(); ++i)
    check += "get " + r.lines[i]["key"].get<std::string>() + "\n";
  // Reads back in a new process without the limit, so the values must come from disk and not from
  // the memory of the run that failed.
  RunResult after = Run(check);
  ASSERT_EQ(after.exitCode, 0) << after.raw.substr(0, 300);
  for (const json& line : after.lines) EXPECT_EQ(line["value"], std::string(2000, 'v')) << line["key"];
}

// A store that cannot be written plays on with what it holds, tells the player on screen, and a
// `set` fails with the reason.
TEST_F(ProgramTest, StoreThatCannotBeWrittenIsShownAndRefusesSet) {
  ASSERT_EQ(Run("set money int 500\n").exitCode, 0);
  // SQLite keeps its write-ahead log at this path. A folder there cannot be opened as that file,
  // which blocks writing while the stored 500 stays in the database.
  fs::create_directory(dataDir / "prefs.sqlite-wal");
  RunResult r = Run("get money\nframes 1\ntree SaveProblemNotice/Panel/Text\nset money int 1\n");
  EXPECT_EQ(r.exitCode, 1) << r.raw;
  ASSERT_EQ(r.lines.size(), 4u) << r.raw;
  EXPECT_EQ(r.lines[0]["value"], 500);
  EXPECT_EQ(r.lines[2]["tree"]["active"], true);
  EXPECT_NE(r.lines[2].dump().find("Progress cannot be saved"), std::string::npos) << r.lines[2].dump();
  EXPECT_NE(r.lines[3]["error"].get<std::string>().find("could not save \"money\""), std::string::npos);
  fs::remove(dataDir / "prefs.sqlite-wal");
  // With the folder gone the old value is back, so the refused `set` left nothing behind.
  EXPECT_EQ(Run("get money\n").lines.at(0)["value"], 500);
}

TEST_F(ProgramTest, AssetsFolderThatDoesNotExistIsAUsageError) {
  RunResult r = Run("echo hi\n", "--assets " + (dataDir / "no-such-folder").string());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.lines.empty());
}

TEST_F(ProgramTest, DamagedStoreIsMovedAsideAndTheRunGoesOn) {
  fs::create_directories(dataDir);
  // This text lacks the header of an SQLite file, so the store cannot be opened as a database.
  std::ofstream(dataDir / "prefs.sqlite") << "this is not a database, it is a shopping list";
  RunResult r = Run("set money int 3\nget money\n");
  ASSERT_EQ(r.exitCode, 0) << r.raw;
  EXPECT_EQ(r.lines[1]["value"], 3);
  int moved = 0;
  for (const auto& e : fs::directory_iterator(dataDir)) {
    // The damaged file is expected inside a new folder with "damaged" in its name, still called
    // prefs.sqlite, while a fresh store serves the run.
    if (e.path().filename().string().find("damaged") != std::string::npos) {
      ++moved;
      EXPECT_TRUE(fs::exists(e.path() / "prefs.sqlite"));
    }
  }
  EXPECT_EQ(moved, 1);
}

// The read-outs follow what the game did: the settings' sliders move the mix (a music slider at
// its bottom silences the group), the credits open the website, Quit asks to quit, a run keeps
// the screen awake, and a safe area set by the driver reaches the home page's layout.
TEST_F(ProgramTest, ReadOutsShowTheMixTheApplicationAndTheScreen) {
  RunResult r =
      Run("frames 2\n"                              // 1
          "app\n"                                   // 2
          "click Canvas/MainMenuScreen/Settings\n"  // 3
          "value Canvas/Options/Music -40\n"        // 4
          "value Canvas/Options/Effects -10\n"      // 5
          "mixer\n"                                 // 6
          "click Canvas/Options/Back\n"             // 7
          "click Canvas/MainMenuScreen/Credits\n"   // 8
          "click Canvas/Credits/Website\n"          // 9
          "click Canvas/Credits/Back\n"             // 10
          "click Canvas/MainMenuScreen/Quit\n"      // 11
          "screen safearea 0 120 1080 1680\n"       // 12
          "frames 1\n"                              // 13
          "tree Canvas/MainMenuScreen\n"            // 14
          "app\n"                                   // 15
          "set deaths int 1\n"                      // 16: no first-run help
          "load Endless\n"                          // 17
          "console slowmo\n"                        // 18
          "advance 0.5\n"                           // 19
          "mixer\n"                                 // 20
          "app\n"                                   // 21
          "screen safearea 0 0 1080 2000\n");       // 22
  // The last command fails on purpose, which is why a run that went well up to there exits with 1.
  ASSERT_EQ(r.exitCode, 1) << r.raw;
  ASSERT_EQ(r.lines.size(), 22u) << r.raw;
  const json& start = r.lines[1];
  EXPECT_EQ(start["openedURLs"], json::array());
  EXPECT_EQ(start["quitRequested"], false);
  EXPECT_EQ(start["sleepTimeout"], "SystemSetting");

  const json& mix = r.lines[5];
  // The slider's lowest value, -40, is turned into -80 dB with a gain of 0, whereas -10 on the
  // effects slider passes through unchanged.
  EXPECT_EQ(mix["groups"]["Music"]["db"], -80.0) << mix.dump();
  EXPECT_EQ(mix["groups"]["Music"]["gain"], 0.0);
  EXPECT_EQ(mix["groups"]["SFX"]["db"], -10.0);
  EXPECT_EQ(mix["groups"]["Master"]["db"], 0.0);
  EXPECT_EQ(mix["pitch"], 1.0);
  EXPECT_TRUE(mix["reverb"].is_number());

  json home;
  // Found by type, so the order of the components does not matter; if there is none, home stays
  // null and the checks below fail.
  for (const auto& c : r.lines[13]["tree"]["components"]) {
    if (c["type"] == "RectTransform") home = c;
  }
  // Anchors are fractions of the 1080 x 1920 screen: the area starts at 120 / 1920 = 0.0625 and
  // ends at (120 + 1680) / 1920 = 0.9375, over the full width.
  EXPECT_EQ(home["anchorMin"], json::array({0.0, 0.0625})) << r.lines[13].dump().substr(0, 600);
  EXPECT_EQ(home["anchorMax"], json::array({1.0, 0.9375}));

  const json& after = r.lines[14];
  ASSERT_EQ(after["openedURLs"].size(), 1u) << after.dump();
  EXPECT_EQ(after["openedURLs"][0].get<std::string>().rfind("https://", 0), 0u);
  EXPECT_EQ(after["quitRequested"], true);

  EXPECT_LT(r.lines[19]["pitch"].get<double>(), 1.0) << "slow motion lowers the pitch";
  EXPECT_EQ(r.lines[20]["sleepTimeout"], "NeverSleep") << "a run keeps the screen awake";
  // A height of 2000 is a valid number, so the script check lets it pass; it is refused at run
  // time because 0 + 2000 exceeds 1920.
  EXPECT_EQ(r.lines[21]["error"], "the safe area reaches outside the 1080 x 1920 screen");
}

}  // namespace
