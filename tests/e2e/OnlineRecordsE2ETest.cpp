// Nothing a player earns is lost online, through the program: the name field, the uploader and
// the real sparkbot-scores hold one name rule; a record made while the table is out of reach is
// kept and sent once it answers; a late answer to an older list request does not replace a newer
// table; a best made while signed out reaches the games service's board at sign-in; and a table
// that answers with hostile or broken replies cannot hurt the Online page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/ProgramRunner.h"
#include "tests/common/ScoresProgram.h"
#include "tests/common/TreeDump.h"
#include "tests/net/StubServer.h"

namespace {

using sparkbot::test::ProgramRun;
using sparkbot::test::ProgramRunner;
using sparkbot::test::ScoresProgram;
using sparkbot::test::TextOf;

void PointAt(const ProgramRunner& runner, const nlohmann::json& config) {
  std::filesystem::create_directories(runner.DataDir());
  std::ofstream(runner.DataDir() / "game.json") << config.dump();
}

// A run that ends with `score` points: three hits 3.2 s apart (each after the invincibility the
// one before gave), then the death screen's upload answered. Eleven script lines.
std::string DieWith(int score) {
  return "set deaths int 1\n"
         "load Endless\n"
         "advance 0.2\n"
         "console addscore " +
         std::to_string(score) +
         "\n"
         "console damage\n"
         "advance 3.2\n"
         "console damage\n"
         "advance 3.2\n"
         "console damage\n"
         "advance 3\n"
         "net wait 10\n";
}

// The main menu's Online page, opened and its first list answered. Five script lines.
const std::string kOpenOnline =
    "load MainMenuScreen\n"
    "advance 0.2\n"
    "click Canvas/MainMenuScreen/Online\n"
    "net wait 10\n"
    "advance 0.1\n";

// One column of the Online table's tree dump ("Name" or "Score"), row by row.
std::vector<std::string> Column(const nlohmann::json& table, const char* column) {
  std::vector<std::string> out;
  for (const auto& row : table["children"]) {
    for (const auto& cell : row.value("children", nlohmann::json::array())) {
      if (cell["name"] == column) out.push_back(TextOf(cell));
    }
  }
  return out;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

int Lines(const std::string& script) {
  return static_cast<int>(std::count(script.begin(), script.end(), '\n'));
}

int LinesWith(const ProgramRun& r, int scriptLine, const std::string& part) {
  int n = 0;
  for (const auto& l : r.Line(scriptLine)["lines"]) n += std::string(l).find(part) != std::string::npos;
  return n;
}

// The field refuses what the table refuses and says why over the field; spaces at a name's ends
// go; the name that is kept goes up and the table takes it. A name saved before the rule is
// asked to be typed again, and nothing goes up under it.
TEST(OnlineRecordsEndToEnd, TheFieldTheUploaderAndTheTableHoldOneNameRule) {
  ScoresProgram table;
  ASSERT_TRUE(table.Start());
  ProgramRunner runner("name-rule");
  PointAt(runner, table.GameConfig());

  const struct {
    std::string typed;
    const char* kept;    // the stored name after the edit
    const char* notice;  // "" when the notice line is hidden
  } cases[] = {
      {"ab|cd", "ada", "A name can't hold \"|\""},
      {Repeat("\xc3\xa9", 20), "ada", "That name is too long for the table"},  // 20 letters, 40 bytes
      {"   ", "", ""},                                                         // spaces alone: no name
      {"  Bob  ", "bob", ""},
  };
  std::string script = "frames 3\nset username string ada\nclick Canvas/MainMenuScreen/Online\nframes 2\n";
  int line = 4;
  std::vector<int> lines;
  for (const auto& c : cases) {
    script += "value Canvas/Online/Name \"" + c.typed + "\"\nget username\ntree Canvas/Online/NameNotice\n";
    lines.push_back(line + 1);
    line += 3;
  }
  script += DieWith(42);
  auto r = runner.Run(script);
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].kept + std::string(" / ") + cases[i].notice);
    EXPECT_EQ(r.Line(lines[i] + 1)["value"], cases[i].kept);
    const auto& notice = r.Line(lines[i] + 2)["tree"];
    EXPECT_EQ(notice["active"], *cases[i].notice != '\0');
    if (*cases[i].notice != '\0') {
      EXPECT_EQ(TextOf(notice), cases[i].notice);
    }
  }
  EXPECT_EQ(table.CountRequests("/add/bob/42 200"), 1);
  EXPECT_EQ(table.List(), "bob|42\n");

  // A name saved before the rule: the page asks for a new one and the record stays home.
  auto saved = runner.Run("set username string \"a|b\"\n" + kOpenOnline +  // 1-6
                          "tree Canvas/Online/NameNotice\n"                // 7
                          "tree Canvas/Online/NameLabel\n"                 // 8
                          "mark\n" +                                       // 9
                          DieWith(50) +                                    // 10-20
                          "log since 9 grep uploading\n");                 // 21
  ASSERT_EQ(saved.exitCode, 0) << saved.raw.substr(0, 3000);
  EXPECT_EQ(TextOf(saved.Line(7)["tree"]), "Please type a new name for the table");
  EXPECT_EQ(saved.Line(8)["tree"]["active"], false) << "the notice stands in the label's place";
  EXPECT_EQ(LinesWith(saved, 21, "Error uploading: the saved name can't go on the table"), 1);
  // The first run may quit before the table's answer to bob's add reaches it; bob's record is then
  // still kept and goes up again here, as a record does until the table takes it. Nothing else may.
  EXPECT_EQ(table.CountRequests("/add/"), table.CountRequests("/add/bob/42 "))
      << "nothing went up under the saved name";
}

// A record made while the table is down is kept in the store and sent when the table answers
// again: after the next list that is read, or at the next death screen (which asks for no list
// of its own). Once taken it is not sent again.
TEST(OnlineRecordsEndToEnd, ARecordMadeWhileTheTableIsDownReachesItLater) {
  const struct {
    const char* name;
    std::string then;  // the next launch's way to the table
    bool listing;
  } cases[] = {
      {"the Online page's list", kOpenOnline + "advance 1.6\nnet wait 10\n", true},
      {"the next death screen", DieWith(5), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScoresProgram table;
    ASSERT_TRUE(table.Start());
    ProgramRunner runner("unsent");
    PointAt(runner, table.GameConfig());
    table.Stop();

    auto down = runner.Run("set username string bob\n" + DieWith(42) + "mark\nlog since 0 grep uploading\n");
    ASSERT_EQ(down.exitCode, 0) << down.raw.substr(0, 3000);
    EXPECT_EQ(LinesWith(down, 14, "Error uploading: "), 1) << down.Line(14).dump();

    ASSERT_TRUE(table.Start());
    auto up = runner.Run(c.then + "advance 0.1\nget unsentScore int\n");
    ASSERT_EQ(up.exitCode, 0) << up.raw.substr(0, 3000);
    EXPECT_EQ(table.List(), "bob|42\n");
    EXPECT_EQ(table.CountRequests("/add/bob/42 200"), 1) << "sent once";
    EXPECT_EQ(up.Line(Lines(c.then) + 2)["present"], false) << "forgotten once taken";
    if (!c.listing) {
      EXPECT_EQ(table.CountRequests("/pipe/"), 1) << "the death screen asks for no list: ours only";
    }
  }
}

// A record the table refuses for good (here a score over its limit) is told once on the Online
// page and never sent again.
TEST(OnlineRecordsEndToEnd, ARecordTheTableRefusesIsToldOnceAndNotRetried) {
  ScoresProgram table({"--max-score", "10"});
  ASSERT_TRUE(table.Start());
  ProgramRunner runner("refused");
  PointAt(runner, table.GameConfig());
  auto r = runner.Run("set username string bob\n" + DieWith(42) +  // 1-12
                      kOpenOnline +                                // 13-17
                      "tree Canvas/Online/NameNotice\n"            // 18
                      "advance 1.6\nnet wait 10\n"                 // 19-20: the quick second list
                      "click Canvas/Online/Back\n"                 // 21
                      "click Canvas/MainMenuScreen/Online\n"       // 22
                      "tree Canvas/Online/NameNotice\n"            // 23
                      "get unsentScore int\n");                    // 24
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
  EXPECT_EQ(TextOf(r.Line(18)["tree"]), "The table refused your score of 42");
  EXPECT_EQ(r.Line(23)["tree"]["active"], false) << "told once";
  EXPECT_EQ(table.CountRequests("/add/"), 1);
  EXPECT_EQ(r.Line(24)["present"], false);
}

// The Online page's first two lists (at 0 and 1.5 s) answered as each case says: the table and
// its status line speak of the newest request, and rows its answer does not cover hold no score.
TEST(OnlineRecordsEndToEnd, TheNewestListRequestIsTheOneShown) {
  struct Answer {
    int delayMs;
    int status;
    std::string body;
  };
  const struct {
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> names, scores;
    const char* status;
  } cases[] = {
      {"a shorter later list",
       {{0, 200, "a|3\nb|2\nc|1\n"}, {0, 200, "new|9\n"}},
       {"1. new", "2. Fetching...", "3. Fetching..."},
       {"9", "", ""},
       "Updated just now"},
      {"the older answer comes last",
       {{3000, 200, "old|1\nolder|2\noldest|3\n"}, {0, 200, "new|9\n"}},
       {"1. new", "2. Fetching...", "3. Fetching..."},
       {"9", "", ""},
       "Updated just now"},
      {"the newer request fails",
       {{3000, 200, "old|1\n"}, {0, 503, "busy"}},
       {"1", "2", "3"},
       {"", "", ""},
       "Can't reach the score table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::size_t lists = 0;
    stub::Server service([&](stub::Exchange& x) {
      if (x.target.find("/pipe/") == std::string::npos) return stub::Reply(x, 404, "", "Not Found");
      Answer a;
      {
        std::lock_guard lock(mutex);
        a = c.answers[std::min(lists++, c.answers.size() - 1)];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
      stub::Reply(x, a.status, a.body, a.status == 200 ? "OK" : "Busy");
    });
    ProgramRunner runner("newest");
    PointAt(runner, {{"webURL", service.Url("/lb/")},
                     {"privateCode", ScoresProgram::kPrivate},
                     {"publicCode", ScoresProgram::kPublic}});
    auto r = runner.Run(
        "frames 3\nclick Canvas/MainMenuScreen/Online\n"  // 1-2
        "net wait 0.5\n"  // 3: the first request reaches the service before the second leaves
        "advance 1.6\nnet wait 10\nadvance 0.1\n"  // 4-6
        "tree Canvas/Online/Table\n");             // 7
    ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
    const auto& tree = r.Line(7)["tree"];
    std::vector<std::string> names = Column(tree, "Name"), scores = Column(tree, "Score");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), c.names);
    EXPECT_EQ(std::vector<std::string>(scores.begin(), scores.begin() + 3), c.scores);
    EXPECT_EQ(TextOf(tree, "Status").rfind(c.status, 0), 0u) << TextOf(tree, "Status");
  }
}

// Replies the real table never gives: a name of 60,000 bytes, one of 2,000 combining marks, and
// 200 answers that are no score list at all.
TEST(OnlineRecordsEndToEnd, HostileOrBrokenListsCannotHurtTheOnlinePage) {
  std::string marks;
  for (int i = 0; i < 2000; ++i) marks += "\xcc\x81";
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> names;  // the first two rows
    const char* status;
    const char* logged;
  } cases[] = {
      {"a 60,000-byte name",
       "ada|30\n" + std::string(60000, 'w') + "|20\n",
       {"1. ada", "2. " + std::string(32, 'w')},
       "Updated just now",
       "The score table's reply held 1 name against the name rule, cut or hidden"},
      {"2,000 combining marks",
       marks + "|30\nbo|20\n",
       {"1. " + marks.substr(0, 32), "2. bo"},
       "Updated just now",
       "The score table's reply held 1 name against the name rule, cut or hidden"},
      {"a web page",
       "<html><body>Welcome</body></html>\n",
       {"1", "2"},
       "Can't read the score table's answer \u2014 trying again in",
       "Error downloading: the reply is not a score list"},
      {"binary",
       std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       {"1", "2"},
       "Can't read the score table's answer \u2014 trying again in",
       "Error downloading: the reply is not a score list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub::Server service([&](stub::Exchange& x) { stub::Reply(x, 200, c.body); });
    ProgramRunner runner("hostile");
    PointAt(runner, {{"webURL", service.Url("/lb/")},
                     {"privateCode", ScoresProgram::kPrivate},
                     {"publicCode", ScoresProgram::kPublic}});
    auto r = runner.Run(
        "frames 3\nclick Canvas/MainMenuScreen/Online\nnet wait 10\nadvance 0.1\n"  // 1-4
        "tree Canvas/Online/Table\n"                                                // 5
        "log since 0\n");                                                           // 6
    ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);
    const auto& tree = r.Line(5)["tree"];
    const std::vector<std::string> names = Column(tree, "Name");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2), c.names);
    EXPECT_EQ(TextOf(tree, "Status").rfind(c.status, 0), 0u) << TextOf(tree, "Status");
    EXPECT_EQ(LinesWith(r, 6, c.logged), 1);
  }
}

// The games service's board: a best made while signed out goes up at the next sign-in, once, and
// not over a higher entry; the upload button compares the whole number it reports, so a best of
// 250.7 no longer brings it back after a press has put 250 on the board.
TEST(OnlineRecordsEndToEnd, TheBoardGetsTheSignedOutBestAndTheButtonGoesAfterAPress) {
  // The scores reported to the highest-score board, in order.
  const auto reported = [](const ProgramRun& r, int line) {
    const nlohmann::json games = r.Line(line).value("games", nlohmann::json::object());
    const nlohmann::json scores = games.value("scores", nlohmann::json::object());
    return scores.value("SBL020000000000003", nlohmann::json::array());
  };
  ProgramRunner runner("board");
  auto first = runner.Run(
      "frames 3\n"                                 // 1
      "set HighScore float 42\n"                   // 2: made while signed out
      "click Canvas/MainMenuScreen/PlayGames\n"    // 3
      "frames 2\n"                                 // 4
      "value GamesService/SignIn/Panel/Name Bo\n"  // 5
      "click GamesService/SignIn/Panel/SignIn\n"   // 6
      "frames 10\n"                                // 7
      "games\n");                                  // 8
  ASSERT_EQ(first.exitCode, 0) << first.raw.substr(0, 3000);
  EXPECT_EQ(reported(first, 8), nlohmann::json::array({42})) << first.Line(8).dump();

  auto again = runner.Run(
      "frames 10\n"                                 // 1: the silent sign-in as Bo
      "games\n"                                     // 2
      "set HighScore float 30\n"                    // 3: below the board's entry
      "load MainMenuScreen\n"                       // 4: signs in again
      "frames 10\n"                                 // 5
      "games\n"                                     // 6
      "set HighScore float 250.7\n"                 // 7
      "click Canvas/MainMenuScreen/Leaderboards\n"  // 8
      "frames 10\n"                                 // 9
      "tree Canvas/LeaderboardsPage/Upload\n"       // 10
      "click Canvas/LeaderboardsPage/Upload\n"      // 11
      "frames 10\n"                                 // 12
      "tree Canvas/LeaderboardsPage/Upload\n"       // 13
      "games\n");                                   // 14
  ASSERT_EQ(again.exitCode, 0) << again.raw.substr(0, 3000);
  EXPECT_EQ(reported(again, 2), nlohmann::json::array({42})) << "reported once";
  EXPECT_EQ(reported(again, 6), nlohmann::json::array({42})) << "not over a higher entry";
  EXPECT_EQ(again.Line(10)["tree"]["active"], true);
  EXPECT_EQ(again.Line(13)["tree"]["active"], false) << "250 is on the board now";
  EXPECT_EQ(reported(again, 14), nlohmann::json::array({42, 250}));
}

}  // namespace
