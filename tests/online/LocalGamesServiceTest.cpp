// The local games service: when answers arrive, what is kept, refused reports, and files that
// cannot be used.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/services/LocalGamesService.h"
#include "tests/store/TempFolder.h"

namespace sparkbot::test {
namespace {

using platform::LocalGamesService;

class LocalGamesServiceTest : public ::testing::Test {
 protected:
  LocalGamesServiceTest() : log(std::make_shared<platform::MemoryLogSink>()) { engineLog.AddSink(log); }

  std::vector<int> answers;  // 1 success, 0 failure, in arrival order
  platform::GamesService::Completion Record() {
    return [this](bool ok) { answers.push_back(ok ? 1 : 0); };
  }

  LocalGamesService* service = nullptr;  // for completions that report again
  TempFolder folder;
  platform::Log engineLog;
  std::shared_ptr<platform::MemoryLogSink> log;
};

TEST_F(LocalGamesServiceTest, AnswersArriveAtTheNextDeliveryInOrder) {
  auto s = LocalGamesService::InMemory(&engineLog);
  s->ReportProgress("SBA010000000000001", 100.0, Record());
  s->ReportScore(3000, "SBL020000000000002", [this](bool ok) {
    answers.push_back(ok ? 1 : 0);
    // A report made while answering waits for the next delivery.
    service->ReportScore(1, "SBL020000000000002", Record());
  });
  service = s.get();
  EXPECT_TRUE(answers.empty()) << "never answered inside the call";
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1, 1}));
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(s->PendingCompletions(), 0u);
}

TEST_F(LocalGamesServiceTest, InstalledServiceAnswersAtTheFramesInputStep) {
  platform::Engine engine;
  auto s = platform::InstallLocalGamesService(engine, folder / "games.sqlite");
  ASSERT_EQ(engine.Service<platform::GamesService>(), s.get());
  engine.Service<platform::GamesService>()->ReportProgress("SBA010000000000001", 100.0, Record());
  EXPECT_TRUE(answers.empty());
  engine.Frame(1.0 / 120);
  EXPECT_EQ(answers, (std::vector<int>{1}));
  EXPECT_EQ(s->Progress("SBA010000000000001"), 100.0);
}

TEST_F(LocalGamesServiceTest, ProgressOnlyRisesAndStaysWithinAHundred) {
  auto s = LocalGamesService::InMemory(&engineLog);
  for (double p : {50.0, 100.0, 30.0, 150.0}) s->ReportProgress("SBA010000000000001", p, nullptr);
  s->ReportProgress("SBA010000000000002", -5.0, nullptr);
  EXPECT_EQ(s->Progress("SBA010000000000001"), 100.0);
  EXPECT_EQ(s->Progress("SBA010000000000002"), 0.0);
  EXPECT_EQ(s->Progress("SBA010000000000003"), std::nullopt);
  EXPECT_EQ(s->Achievements().size(), 2u);
}

TEST_F(LocalGamesServiceTest, ScoresAreKeptPerBoard) {
  auto s = LocalGamesService::InMemory(&engineLog);
  s->ReportScore(30000, "SBL020000000000002", nullptr);
  s->ReportScore(76000, "SBL020000000000002", nullptr);
  s->ReportScore(12, "SBL020000000000003", nullptr);
  EXPECT_EQ(s->Scores("SBL020000000000002"), (std::vector<std::int64_t>{30000, 76000}));
  EXPECT_EQ(s->BestScore("SBL020000000000003"), 12);
  EXPECT_EQ(s->BestScore("SBL020000000000001"), std::nullopt);
}

TEST_F(LocalGamesServiceTest, MalformedReportsAreRefusedWithALine) {
  auto s = LocalGamesService::InMemory(&engineLog);
  s->ReportProgress("", 100.0, Record());
  s->ReportProgress("SBA010000000000001", std::numeric_limits<double>::quiet_NaN(), Record());
  s->ReportScore(5, "", Record());
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(s->Achievements().empty());
  EXPECT_EQ(log->Lines().size(), 3u);
}

TEST_F(LocalGamesServiceTest, RecordsSurviveReopening) {
  const auto file = folder / "games.sqlite";
  {
    auto s = LocalGamesService::Open(file, &engineLog);
    EXPECT_FALSE(s->IsInMemory());
    s->ReportProgress("SBA010000000000007", 100.0, nullptr);
    s->ReportScore(42, "SBL020000000000003", nullptr);
  }
  auto again = LocalGamesService::Open(file, &engineLog);
  EXPECT_EQ(again->Progress("SBA010000000000007"), 100.0);
  EXPECT_EQ(again->Scores("SBL020000000000003"), (std::vector<std::int64_t>{42}));
  EXPECT_TRUE(log->Lines().empty());
}

TEST_F(LocalGamesServiceTest, FilesBesideThePreferences) {
  EXPECT_EQ(LocalGamesService::BesidePreferences(folder / "prefs.sqlite"), folder / "games.sqlite");
}

// A file that is not ours is moved aside unchanged and a new one takes its place.
struct DamagedCase {
  const char* name;
  void (*make)(const std::filesystem::path&);
};

class DamagedFile : public LocalGamesServiceTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsMovedAsideAndAFreshOneWorks) {
  const auto file = folder / "games.sqlite";
  GetParam().make(file);
  const std::string original = ReadFile(file);
  auto s = LocalGamesService::Open(file, &engineLog);
  EXPECT_FALSE(s->IsInMemory());
  s->ReportProgress("SBA010000000000001", 100.0, Record());
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1}));

  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    if (entry.path().filename().string().rfind("games.sqlite.damaged-", 0) == 0 &&
        entry.path().extension() != ".sqlite-wal") {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), original);
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("moved it to"), std::string::npos);
}

void Garbage(const std::filesystem::path& f) {
  WriteFile(f, std::string(4096, 'x'));
}

void OtherLayout(const std::filesystem::path& f) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes(text); PRAGMA user_version = 7;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void OurVersionOtherTables(const std::filesystem::path& f) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE achievements(name); PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile,
                         ::testing::Values(DamagedCase{"Garbage", Garbage},
                                           DamagedCase{"OtherLayout", OtherLayout},
                                           DamagedCase{"OurVersionOtherTables", OurVersionOtherTables}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LocalGamesServiceTest, UnusablePlaceKeepsRecordsInMemoryForTheLaunch) {
  WriteFile(folder / "blocker", "a file where a folder should be");
  auto s = LocalGamesService::Open(folder / "blocker" / "games.sqlite", &engineLog);
  EXPECT_TRUE(s->IsInMemory());
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("kept only until the game closes"), std::string::npos);
  s->ReportScore(7, "SBL020000000000001", Record());
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1}));
  EXPECT_EQ(s->BestScore("SBL020000000000001"), 7);
}

}  // namespace
}  // namespace sparkbot::test
