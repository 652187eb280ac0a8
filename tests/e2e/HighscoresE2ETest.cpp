// The online table end to end: the program, pointed at a loopback score service through the data
// folder's configuration, uploads a run's record under the escaped name, shows the list on the
// main menu's Online page, tells of a failed refresh, and never logs a code.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "tests/common/ProgramRunner.h"
#include "tests/common/TreeDump.h"
#include "tests/net/StubServer.h"

namespace {

constexpr const char* kPrivate = "Zz9_-Ab3Zz9_-Ab3Zz9_-Ab3Zz9_-Ab3Zz9_-Ab3QRST";
constexpr const char* kPublic = "fedcba9876543210fedcba98";

// The texts of the rows under a tree dump of the table.
std::vector<std::string> Rows(const nlohmann::json& table, const char* column) {
  std::vector<std::string> out;
  for (const auto& row : table["children"]) {
    if (!row.contains("children")) continue;
    for (const auto& cell : row["children"]) {
      if (cell["name"] != column) continue;
      for (const auto& c : cell["components"]) {
        if (c.contains("text")) out.push_back(c["text"]);
      }
    }
  }
  return out;
}

// Points the program's data folder at the loopback score service.
void PointAt(sparkbot::test::ProgramRunner& runner, const stub::Server& service) {
  std::filesystem::create_directories(runner.DataDir());
  std::ofstream(runner.DataDir() / "game.json") << nlohmann::json{
      {"webURL", service.Url("/lb/")},
      {"privateCode", kPrivate},
      {"publicCode", kPublic}}.dump();
}

TEST(HighscoresEndToEnd, UploadListFailAndKeepTheCodesOutOfTheLog) {
  std::atomic<int> lists{0};
  std::mutex mutex;
  std::string listBody = "ada|900\nbob smith|42\n";
  stub::Server service([&](stub::Exchange& x) {
    const std::string list = std::string("/lb/") + kPublic + "/pipe/";
    if (x.target == list) {
      // The first two lists answer; every later one finds the service down.
      if (++lists > 2) return stub::Reply(x, 503, "down", "Service Unavailable");
      std::lock_guard lock(mutex);
      return stub::Reply(x, 200, listBody);
    }
    if (x.target.rfind(std::string("/lb/") + kPrivate + "/add/", 0) == 0) return stub::Reply(x, 200, "OK\n");
    stub::Reply(x, 404, "", "Not Found");
  });

  sparkbot::test::ProgramRunner runner("highscores");
  PointAt(runner, service);

  // Three hits 3.2 s apart end the run (each after the invincibility the one before gave).
  auto r = runner.Run(
      "set username string \"bob smith\"\n"   // 1
      "set deaths int 1\n"                    // 2: no first-run help
      "load Endless\n"                        // 3
      "advance 0.2\n"                         // 4
      "console addscore 42\n"                 // 5
      "console damage\n"                      // 6
      "advance 3.2\n"                         // 7
      "console damage\n"                      // 8
      "advance 3.2\n"                         // 9
      "console damage\n"                      // 10
      "advance 3\n"                           // 11: the death screen is up, its upload sent
      "net wait 10\n"                         // 12
      "advance 0.1\n"                         // 13
      "load MainMenuScreen\n"                 // 14
      "advance 0.5\n"                         // 15
      "click Canvas/MainMenuScreen/Online\n"  // 16
      "net wait 10\n"                         // 17
      "advance 0.1\n"                         // 18
      "tree Canvas/Online/Table\n"            // 19
      "advance 1.5\n"                         // 20: the quick second download
      "net wait 10\n"                         // 21
      "advance 0.1\n"                         // 22
      "click Canvas/Online/Back\n"            // 23
      "click Canvas/MainMenuScreen/Online\n"  // 24: a new activation downloads at once: 503
      "net wait 10\n"                         // 25
      "advance 0.1\n"                         // 26
      "tree Canvas/Online/Table\n"            // 27
      "log since 0\n");                       // 28
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);

  const std::string add = std::string("/lb/") + kPrivate + "/add/bob+smith/42";
  const auto targets = service.Targets();
  ASSERT_FALSE(targets.empty());
  EXPECT_EQ(targets[0], add);
  EXPECT_EQ(std::count(targets.begin(), targets.end(), add), 1);

  const auto& table = r.Line(19)["tree"];
  const std::vector<std::string> names = Rows(table, "Name");
  ASSERT_EQ(names.size(), 10u) << table.dump();
  EXPECT_EQ(names[0], "1. ada");
  EXPECT_EQ(names[1], "2. bob smith");
  EXPECT_EQ(names[2], "3. Fetching...");
  const std::vector<std::string> scores = Rows(table, "Score");
  EXPECT_EQ(scores[0], "900");
  EXPECT_EQ(scores[1], "42");

  // After the failure the rows start afresh (a new activation) and stay as they are; the status
  // line says why.
  const auto& failed = r.Line(27)["tree"];
  EXPECT_EQ(Rows(failed, "Name")[0], "1");
  const nlohmann::json* statusLine = sparkbot::test::Child(failed, "Status");
  ASSERT_NE(statusLine, nullptr);
  const std::string status = sparkbot::test::TextOf(*statusLine);
  EXPECT_EQ(status.rfind("Can't reach the score table \u2014 trying again in 30 s", 0), 0u) << status;

  const auto& lines = r.Line(28)["lines"];
  int uploads = 0, failures = 0;
  for (const auto& l : lines) {
    const std::string line = l;
    EXPECT_EQ(line.find(kPrivate), std::string::npos) << line;
    EXPECT_EQ(line.find(kPublic), std::string::npos) << line;
    uploads += line == "Upload Successful! username: bob smithscore: 42";
    failures += line == "Error downloading: HTTP 503";
  }
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(failures, 1);
}

// The table draws a row only while it holds an entry, and says once, in the middle, why there is
// none: the status line while the list is on its way, "No scores yet" over it when the list came
// back empty. With an entry the rows show and the status line goes back under them. The rows'
// texts stay what they were.
TEST(HighscoresEndToEnd, TheTableShowsOnlyRowsWithAnEntryAndSaysOnceWhyThereIsNone) {
  std::atomic<int> lists{0};
  stub::Server service([&](stub::Exchange& x) {
    if (x.target == std::string("/lb/") + kPublic + "/pipe/")
      return stub::Reply(x, 200, ++lists == 1 ? "" : "ada|900\n");
    stub::Reply(x, 404, "", "Not Found");
  });
  sparkbot::test::ProgramRunner runner("highscores-empty");
  PointAt(runner, service);
  auto r = runner.Run(
      "set deaths int 1\n"                    // 1
      "load MainMenuScreen\n"                 // 2
      "advance 0.5\n"                         // 3
      "click Canvas/MainMenuScreen/Online\n"  // 4
      "tree Canvas/Online/Table\n"            // 5: on its way
      "net wait 10\n"                         // 6
      "advance 0.1\n"                         // 7
      "tree Canvas/Online/Table\n"            // 8: an empty list
      "advance 1.5\n"                         // 9: the quick second download
      "net wait 10\n"                         // 10
      "advance 0.1\n"                         // 11
      "tree Canvas/Online/Table\n");          // 12: one entry
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 3000);

  using sparkbot::test::Child;
  const auto shownRows = [](const nlohmann::json& table) {
    std::vector<std::string> out;
    for (int i = 1; i <= 10; ++i) {
      const nlohmann::json* row = Child(table, "Row" + std::to_string(i));
      if (row != nullptr && (*row)["active"] == true) out.push_back(sparkbot::test::TextOf(*row, "Name"));
    }
    return out;
  };
  const auto statusY = [](const nlohmann::json& table) {
    // The rect's bottom edge, in pixels from the screen's bottom.
    return (*sparkbot::test::Component(*Child(table, "Status"), "RectTransform"))["rect"][1].get<float>();
  };
  const struct {
    int line;
    std::vector<std::string> rows;
    bool empty;
    const char* status;
  } cases[] = {
      {5, {}, false, "Fetching the score table..."},
      {8, {}, true, "Updated just now"},
      {12, {"1. ada"}, false, "Updated just now"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto& table = r.Line(c.line)["tree"];
    EXPECT_EQ(shownRows(table), c.rows);
    const nlohmann::json* empty = Child(table, "Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ((*empty)["active"], c.empty);
    EXPECT_EQ(sparkbot::test::TextOf(*empty), "No scores yet");
    EXPECT_EQ(sparkbot::test::TextOf(*Child(table, "Status")), c.status);
  }
  EXPECT_EQ(sparkbot::test::TextOf(*Child(*Child(r.Line(12)["tree"], "Row2"), "Name")), "2. Fetching...")
      << "a row past the list's end keeps its text, undrawn";
  EXPECT_GT(statusY(r.Line(5)["tree"]), statusY(r.Line(12)["tree"]) + 100.0f)
      << "in the rows' middle while none is drawn, under them once one is";
}

}  // namespace
