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
  std::filesystem::create_directories(runner.DataDir());
  std::ofstream(runner.DataDir() / "game.json") << nlohmann::json{
      {"webURL", service.Url("/lb/")},
      {"privateCode", kPrivate},
      {"publicCode", kPublic}}.dump();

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

}  // namespace
