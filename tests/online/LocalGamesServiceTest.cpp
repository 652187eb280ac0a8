// The local games service: profiles and sign-in, when answers arrive, what is kept and for whom,
// score loads, what its screens are given, refused reports, and files that cannot be used.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <algorithm>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/LocalGamesService.h"
#include "tests/store/TempFolder.h"

namespace sparkbot::test {
namespace {

using platform::LocalGamesService;
using platform::SignInStatus;

// The service's screens as a test sees them: the dialog answers with a scripted name (or backs
// out when none is left), and what each screen was given is kept.
class FakeScreens : public platform::LocalGamesScreens {
 public:
  std::vector<std::optional<std::string>> names;  // the dialog's answers, used up in order
  std::vector<std::vector<std::string>> dialogs;  // the profiles each dialog offered
  std::vector<std::vector<platform::AchievementView>> achievementScreens;
  std::vector<std::vector<platform::BoardView>> boardScreens;
  std::vector<std::string> notices;  // names of unlocked achievements
  // When true, ShowSignIn parks its callback in `open` and returns without answering; the test
  // then has to call `open` itself. Scripted names are left untouched in that mode.
  bool answerLater = false;
  std::function<void(std::optional<std::string>)> open;  // the dialog left open

  // The offered profiles are recorded before anything is answered, so `dialogs` also grows when
  // the player backs out or the answer is held back. In the plain mode the callback runs inside
  // this call, and the service still has to hold its own answer until the next delivery.
  void ShowSignIn(const std::vector<std::string>& profiles,
                  std::function<void(std::optional<std::string>)> chosen) override {
    dialogs.push_back(profiles);
    if (answerLater) {
      open = std::move(chosen);
      return;
    }
    // Left empty when no scripted name remains; passing nullopt on is how the dialog says that the
    // player backed out.
    std::optional<std::string> name;
    if (!names.empty()) {
      name = names.front();
      names.erase(names.begin());
    }
    chosen(name);
  }
  void ShowAchievements(const std::string&, const std::vector<platform::AchievementView>& a) override {
    achievementScreens.push_back(a);
  }
  void ShowLeaderboards(const std::string&, const std::vector<platform::BoardView>& b) override {
    boardScreens.push_back(b);
  }
  // Only the name is kept, which is enough for a test to compare both the number and the order of
  // notices.
  void ShowUnlocked(const platform::AchievementView& a) override { notices.push_back(a.definition.name); }
};

class LocalGamesServiceTest : public ::testing::Test {
 protected:
  LocalGamesServiceTest() : log(std::make_shared<platform::MemoryLogSink>()) { engineLog.AddSink(log); }

  // Signs in through the dialog as `name` and delivers the answer.
  SignInStatus SignIn(LocalGamesService& s, const std::string& name) {
    // The sign-in may be repeated on one service to switch profiles: activation and screens are
    // simply set again. The name goes to the back of the script, so a name left unused by an
    // earlier step would be taken first.
    s.Activate();
    s.SetScreens(&screens);
    screens.names.push_back(name);
    std::optional<SignInStatus> status;
    s.SignInInteractively([&status](SignInStatus st) { status = st; });
    // The status is only filled in here, and reading it earlier would give the fallback. This
    // delivery also flushes answers still pending from earlier reports on the same service, so a
    // test counting answers must mind where it signs in.
    s.DeliverCompletions();
    // The fallback is a failure status, so an answer that did not arrive cannot pass for a
    // successful sign-in.
    return status.value_or(SignInStatus::InternalError);
  }
  // Unlike SignIn this attaches no screens and scripts no name, so a success can only come from
  // what the service already remembers. With no remembered profile the callers expect Canceled.
  SignInStatus Silent(LocalGamesService& s) {
    s.Activate();
    std::optional<SignInStatus> status;
    s.SignInSilently([&status](SignInStatus st) { status = st; });
    EXPECT_FALSE(status) << "never answered inside the call";
    s.DeliverCompletions();
    return status.value_or(SignInStatus::InternalError);
  }
  std::unique_ptr<LocalGamesService> SignedIn(const std::string& name = "Ada") {
    auto s = LocalGamesService::InMemory(&engineLog);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(SignIn(*s, name), SignInStatus::Success);
    return s;
  }

  // Log lines other than the sign-ins'.
  std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const auto& l : log->Lines()) {
      // Matched as a substring, so the profile name and any other text around the phrase do not
      // matter. Tests that count problems can therefore sign in freely without changing the count.
      if (l.find("signed in as") == std::string::npos) out.push_back(l);
    }
    return out;
  }

  FakeScreens screens;

  std::vector<int> answers;  // 1 success, 0 failure, in arrival order
  // The completion captures the fixture and appends one entry per answer, so comparing `answers`
  // checks the number, the order and the outcome together. It must not run after the fixture is
  // gone.
  platform::GamesService::Completion Record() {
    return [this](bool ok) { answers.push_back(ok ? 1 : 0); };
  }

  LocalGamesService* service = nullptr;  // for completions that report again
  TempFolder folder;
  platform::Log engineLog;
  std::shared_ptr<platform::MemoryLogSink> log;
};

// Two reports are queued and the second one's completion files a third. The first delivery yields
// {1, 1} and the next one adds the third entry; were the queue drained until empty, the first
// delivery would already give three.
TEST_F(LocalGamesServiceTest, AnswersArriveAtTheNextDeliveryInOrder) {
  auto s = SignedIn();
  s->ReportProgress("SBA010000000000001", 100.0, Record());
  s->ReportScore(3000, "SBL020000000000002", [this](bool ok) {
    answers.push_back(ok ? 1 : 0);
    // A report made while answering waits for the next delivery.
    service->ReportScore(1, "SBL020000000000002", Record());
  });
  // The completion above dereferences this pointer, so it must be set before the first delivery.
  // Setting it after the reports were made is early enough because nothing is answered inside
  // those calls.
  service = s.get();
  EXPECT_TRUE(answers.empty()) << "never answered inside the call";
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1, 1}));
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(s->PendingCompletions(), 0u);
}

// Here the engine drives the delivery: after the report the test calls only Frame, not
// DeliverCompletions. The sign-in comes first because a report made while signed out is answered
// with a failure.
TEST_F(LocalGamesServiceTest, InstalledServiceAnswersAtTheFramesInputStep) {
  platform::Engine engine;
  auto s = platform::InstallLocalGamesService(engine, folder / "games.sqlite");
  ASSERT_EQ(engine.Service<platform::GamesService>(), s.get());
  ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
  engine.Service<platform::GamesService>()->ReportProgress("SBA010000000000001", 100.0, Record());
  EXPECT_TRUE(answers.empty());
  engine.Frame(1.0 / 120);
  EXPECT_EQ(answers, (std::vector<int>{1}));
  EXPECT_EQ(s->Progress("SBA010000000000001"), 100.0);
}

// For the first id 50 rises to 100, 30 does not lower it, and 150 still leaves 100. The second
// id's -5 is stored as 0, so it counts as a known achievement, while the third was not reported
// and gives nullopt rather than 0. That is why two achievements are listed.
TEST_F(LocalGamesServiceTest, ProgressOnlyRisesAndStaysWithinAHundred) {
  auto s = SignedIn();
  for (double p : {50.0, 100.0, 30.0, 150.0}) s->ReportProgress("SBA010000000000001", p, nullptr);
  s->ReportProgress("SBA010000000000002", -5.0, nullptr);
  EXPECT_EQ(s->Progress("SBA010000000000001"), 100.0);
  EXPECT_EQ(s->Progress("SBA010000000000002"), 0.0);
  EXPECT_EQ(s->Progress("SBA010000000000003"), std::nullopt);
  EXPECT_EQ(s->Achievements().size(), 2u);
}

// Scores returns the whole history in the order of reporting, not just the best. A board without
// scores has no best at all, which keeps it distinct from a best of 0.
TEST_F(LocalGamesServiceTest, ScoresAreKeptPerBoard) {
  auto s = SignedIn();
  s->ReportScore(30000, "SBL020000000000002", nullptr);
  s->ReportScore(76000, "SBL020000000000002", nullptr);
  s->ReportScore(12, "SBL020000000000003", nullptr);
  EXPECT_EQ(s->Scores("SBL020000000000002"), (std::vector<std::int64_t>{30000, 76000}));
  EXPECT_EQ(s->BestScore("SBL020000000000003"), 12);
  EXPECT_EQ(s->BestScore("SBL020000000000001"), std::nullopt);
}

// An empty achievement id, a NaN progress and an empty board id are each answered with false at
// the delivery and leave one log line. NaN needs its own check, since every ordered comparison
// with it is false and limiting the value to 0 to 100 by comparison can let it through.
TEST_F(LocalGamesServiceTest, MalformedReportsAreRefusedWithALine) {
  auto s = SignedIn();
  s->ReportProgress("", 100.0, Record());
  s->ReportProgress("SBA010000000000001", std::numeric_limits<double>::quiet_NaN(), Record());
  s->ReportScore(5, "", Record());
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(s->Achievements().empty());
  EXPECT_EQ(Problems().size(), 3u);
}

TEST_F(LocalGamesServiceTest, RecordsSurviveReopening) {
  const auto file = folder / "games.sqlite";
  {
    // The inner scope destroys this service before the file is opened again, so the second one can
    // only know what was written to disk. The two reports are made after the last delivery here,
    // which shows that keeping a record does not depend on its answer being delivered.
    auto s = LocalGamesService::Open(file, &engineLog);
    EXPECT_FALSE(s->IsInMemory());
    ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
    s->ReportProgress("SBA010000000000007", 100.0, nullptr);
    s->ReportScore(42, "SBL020000000000003", nullptr);
  }
  auto again = LocalGamesService::Open(file, &engineLog);
  EXPECT_EQ(Silent(*again), SignInStatus::Success) << "the profile used last";
  EXPECT_EQ(again->Player(), "Ada");
  EXPECT_EQ(again->Progress("SBA010000000000007"), 100.0);
  EXPECT_EQ(again->Scores("SBL020000000000003"), (std::vector<std::int64_t>{42}));
  // Reopening a sound file must not log a problem; anything but sign-in lines would show up here.
  EXPECT_TRUE(Problems().empty());
}

TEST_F(LocalGamesServiceTest, FilesBesideThePreferences) {
  // Only the file name changes and the folder stays the same.
  EXPECT_EQ(LocalGamesService::BesidePreferences(folder / "prefs.sqlite"), folder / "games.sqlite");
}

// The rescue folders of games.sqlite.
std::vector<std::filesystem::path> Rescues(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The live games.sqlite lacks the rest of the prefix and is not counted as a rescue.
    if (entry.path().filename().string().rfind("games.sqlite.damaged-", 0) == 0) out.push_back(entry.path());
  }
  // The order in which a directory is iterated is unspecified, so it is sorted to give the callers
  // a stable one.
  std::sort(out.begin(), out.end());
  return out;
}

// A file that is not ours is moved aside unchanged and a new one takes its place.
struct DamagedCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters that GoogleTest accepts there, such as letters and digits.
  const char* name;
  // Creates the unusable file at the given path; it must have closed the file on return, as the
  // test reads its bytes next.
  void (*make)(const std::filesystem::path&);
};

// Adds the parameter to the shared fixture in a class of its own, so the plain TEST_F tests keep
// using the fixture without one.
class DamagedFile : public LocalGamesServiceTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsMovedAsideAndAFreshOneWorks) {
  const auto file = folder / "games.sqlite";
  GetParam().make(file);
  // Read before Open, because afterwards a new file stands at this path and the old bytes are
  // found only in the rescue folder.
  const std::string original = ReadFile(file);
  auto s = LocalGamesService::Open(file, &engineLog);
  EXPECT_FALSE(s->IsInMemory());
  ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
  s->ReportProgress("SBA010000000000001", 100.0, Record());
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1}));

  const auto aside = Rescues(folder.Path());
  // Fatal on a mismatch, since the next line indexes the list. Each rescue is a folder that holds
  // the file under its original name.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0] / "games.sqlite"), original);
  ASSERT_EQ(Problems().size(), 1u);
  EXPECT_NE(Problems()[0].find("moved it to"), std::string::npos);
}

void Garbage(const std::filesystem::path& f) {
  // SQLite recognises a database by its fixed header text, which a run of x does not have.
  WriteFile(f, std::string(4096, 'x'));
}

// A proper SQLite database, so it opens without an error; what gives it away is a table layout and
// a user_version that are not the service's. sqlite3_open creates the missing file and closing it
// releases it for the test.
void OtherLayout(const std::filesystem::path& f) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes(text); PRAGMA user_version = 7;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Carries version 1, the number that the carry-over test at the end uses for a layout the service
// accepts, but its achievements table has only a name column. The version alone must therefore not
// decide whether a file is usable.
void OurVersionOtherTables(const std::filesystem::path& f) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE achievements(name); PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The same trap with version 2: the number fits no better than the tables behind it, and a
// profiles table with just a name column has to be refused too.
void ProfilesLayoutOtherTables(const std::filesystem::path& f) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE profiles(name); PRAGMA user_version = 2;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The last argument names each instance after its case, for example
// Table/DamagedFile.IsMovedAsideAndAFreshOneWorks/Garbage, instead of giving it an index.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    ::testing::Values(DamagedCase{"Garbage", Garbage}, DamagedCase{"OtherLayout", OtherLayout},
                      DamagedCase{"OurVersionOtherTables", OurVersionOtherTables},
                      DamagedCase{"ProfilesLayoutOtherTables", ProfilesLayoutOtherTables}),
    [](const auto& info) { return info.param.name; });

// Two damaged files within one second keep both rescues, and each is told on stderr.
TEST_F(LocalGamesServiceTest, RescuesInOneSecondNeverOverwriteEachOther) {
  const auto file = folder / "games.sqlite";
  ::testing::internal::CaptureStderr();
  for (const char* text : {"first damaged file", "second damaged file"}) {
    // The second round overwrites the fresh file that the first Open left here. The differing
    // tails let the two rescues be told apart later.
    WriteFile(file, std::string(4096, 'x') + text);
    // The returned service is a temporary and is destroyed at the end of this statement, so it no
    // longer holds the file when the next round writes to it.
    LocalGamesService::Open(file, &engineLog);
  }
  const std::string told = ::testing::internal::GetCapturedStderr();
  const auto aside = Rescues(folder.Path());
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> kept = {ReadFile(aside[0] / "games.sqlite"), ReadFile(aside[1] / "games.sqlite")};
  // The folder names need not sort in the order of the two rounds, so the contents are sorted
  // before they are compared.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{std::string(4096, 'x') + "first damaged file",
                                            std::string(4096, 'x') + "second damaged file"}));
  for (const auto& folderAside : aside) EXPECT_NE(told.find(folderAside.string()), std::string::npos) << told;
}

TEST_F(LocalGamesServiceTest, UnusablePlaceKeepsRecordsInMemoryForTheLaunch) {
  // A regular file cannot contain another one, so the path below it can be neither opened nor
  // created. Open then still returns a working service, flagged as in memory, with a single log
  // line about it.
  WriteFile(folder / "blocker", "a file where a folder should be");
  auto s = LocalGamesService::Open(folder / "blocker" / "games.sqlite", &engineLog);
  EXPECT_TRUE(s->IsInMemory());
  ASSERT_EQ(Problems().size(), 1u);
  EXPECT_NE(Problems()[0].find("kept only until the game closes"), std::string::npos);
  ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
  s->ReportScore(7, "SBL020000000000001", Record());
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{1}));
  EXPECT_EQ(s->BestScore("SBL020000000000001"), 7);
}

TEST_F(LocalGamesServiceTest, SilentSignInTakesTheProfileUsedLastAndIsCancelledWithoutOne) {
  const auto file = folder / "games.sqlite";
  {
    auto s = LocalGamesService::Open(file, &engineLog);
    std::optional<SignInStatus> early;
    // Activate has not been called yet, as this test bypasses the Silent helper for once. The
    // refusal is still delivered like any other answer.
    s->SignInSilently([&early](SignInStatus st) { early = st; });
    s->DeliverCompletions();
    EXPECT_EQ(early, SignInStatus::InternalError) << "before activation";
    EXPECT_EQ(Silent(*s), SignInStatus::Canceled) << "no profile yet";
    EXPECT_EQ(s->Player(), std::nullopt);
    EXPECT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
    EXPECT_EQ(SignIn(*s, "Bob"), SignInStatus::Success);
    // The blanks are trimmed and the case ignored, so this signs in to the existing Ada instead of
    // adding a third profile, and the first spelling is kept. It also makes Ada the profile used
    // last, which the silent sign-in after reopening depends on.
    EXPECT_EQ(SignIn(*s, "  ada "), SignInStatus::Success) << "names match without regard to case";
    EXPECT_EQ(s->Profiles(), (std::vector<std::string>{"Ada", "Bob"}));
  }
  auto again = LocalGamesService::Open(file, &engineLog);
  EXPECT_EQ(Silent(*again), SignInStatus::Success);
  EXPECT_EQ(again->Player(), "Ada");
  ASSERT_EQ(SignIn(*again, "Bob"), SignInStatus::Success);
  // This dialog was shown before Bob was chosen, so it still lists Ada first.
  EXPECT_EQ(screens.dialogs.back(), (std::vector<std::string>{"Ada", "Bob"})) << "the one used last first";
}

// Four attempts give only three answers at the first delivery: Canceled for backing out,
// InternalError for a name of 17 characters, and InternalError for asking while a dialog is open.
// The third attempt stays unanswered until the test closes that dialog. Throughout, Ada stays
// signed in and no profile is added.
TEST_F(LocalGamesServiceTest, ABackedOutOrBadDialogLeavesTheEarlierSignIn) {
  auto s = SignedIn("Ada");
  std::vector<SignInStatus> got;
  auto record = [&got](SignInStatus st) { got.push_back(st); };
  s->SignInInteractively(record);  // no scripted name: the player backs out
  screens.names.push_back(std::string(17, 'x'));
  s->SignInInteractively(record);
  screens.answerLater = true;
  s->SignInInteractively(record);
  s->SignInInteractively(record);  // while the first dialog is still up
  s->DeliverCompletions();
  EXPECT_EQ(got, (std::vector<SignInStatus>{SignInStatus::Canceled, SignInStatus::InternalError,
                                            SignInStatus::InternalError}));
  // Answers the dialog parked by the third attempt; its result too waits for the following
  // delivery.
  screens.open(std::nullopt);
  s->DeliverCompletions();
  EXPECT_EQ(got.back(), SignInStatus::Canceled);
  EXPECT_EQ(s->Player(), "Ada");
  EXPECT_EQ(s->Profiles(), (std::vector<std::string>{"Ada"}));

  auto bare = LocalGamesService::InMemory(&engineLog);
  bare->Activate();
  std::optional<SignInStatus> none;
  bare->SignInInteractively([&none](SignInStatus st) { none = st; });
  bare->DeliverCompletions();
  EXPECT_EQ(none, SignInStatus::Canceled) << "a build without the dialog";
}

TEST_F(LocalGamesServiceTest, ProfileNamesAreTrimmedAndKeptShortAndPrintable) {
  const struct {
    std::string typed;
    // An empty result means that the name is refused.
    std::string kept;
  } cases[] = {
      {"  Ada  ", "Ada"},
      {"", ""},
      {"   ", ""},
      {"sixteen chars ok", "sixteen chars ok"},
      {"seventeen chars!!", ""},
      {"\xc3\xa9l\xc3\xa9onore", "\xc3\xa9l\xc3\xa9onore"},  // counted in characters, not bytes
      {"tab\tinside", ""},
      {"bad\xff", ""},
      {"cut\xc3", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalGamesService::CleanName(c.typed), c.kept) << c.typed;
}

// Both failures come from the missing sign-in, as the same kinds of report are accepted once Ada
// is in. Switching to Bob hides her records without deleting them, and his 180 does not turn up
// among her scores afterwards.
TEST_F(LocalGamesServiceTest, RecordsBelongToTheSignedInProfileAndSignedOutReportsFail) {
  auto s = LocalGamesService::InMemory(&engineLog);
  s->ReportProgress("SBA010000000000001", 100.0, Record());
  s->ReportScore(10, "SBL020000000000001", Record());
  s->DeliverCompletions();
  EXPECT_EQ(answers, (std::vector<int>{0, 0})) << "nobody signed in";

  ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
  s->ReportProgress("SBA010000000000001", 100.0, nullptr);
  s->ReportScore(250, "SBL020000000000001", nullptr);
  ASSERT_EQ(SignIn(*s, "Bob"), SignInStatus::Success);
  EXPECT_TRUE(s->Achievements().empty());
  EXPECT_EQ(s->BestScore("SBL020000000000001"), std::nullopt);
  s->ReportScore(180, "SBL020000000000001", nullptr);
  ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
  EXPECT_EQ(s->Progress("SBA010000000000001"), 100.0);
  EXPECT_EQ(s->Scores("SBL020000000000001"), (std::vector<std::int64_t>{250}));
}

// The boards hold each profile's best; loads see what a remote client would.
TEST_F(LocalGamesServiceTest, LoadsGiveTheTopAndThePlayersOwnEntryWithNames) {
  auto s = LocalGamesService::InMemory(&engineLog);
  const std::string board = "SBL020000000000001";
  const struct {
    const char* name;
    std::int64_t score;
  } reports[] = {{"Ada", 120}, {"Bob", 300}, {"Cy", 90}, {"Ada", 200}, {"Dee", 300}};
  for (const auto& r : reports) {
    ASSERT_EQ(SignIn(*s, r.name), SignInStatus::Success);
    s->ReportScore(r.score, board, nullptr);
  }
  // Cy's best of 90 ranks fourth behind 300, 300 and 200, so the own entry lies outside the top
  // three and has to be found separately from them.
  ASSERT_EQ(SignIn(*s, "Cy"), SignInStatus::Success);

  std::vector<platform::LeaderboardScores> got;
  auto keep = [&got](const platform::LeaderboardScores& d) { got.push_back(d); };
  s->LoadScores({board, platform::LeaderboardStart::TopScores, 3}, keep);
  s->LoadScores({board, platform::LeaderboardStart::PlayerCentered, 1}, keep);
  // A board without scores still gets its answer, with an empty list and no own entry, so a caller
  // waiting for it is not left hanging.
  s->LoadScores({"SBL020000000000009", platform::LeaderboardStart::TopScores, 3}, keep);
  EXPECT_TRUE(got.empty()) << "answered later";
  s->DeliverCompletions();
  ASSERT_EQ(got.size(), 3u);
  ASSERT_EQ(got[0].scores.size(), 3u);
  EXPECT_EQ(got[0].scores[0].value, 300);
  EXPECT_EQ(got[0].scores[1].value, 300);
  EXPECT_EQ(got[0].scores[2].value, 200) << "Ada's best, once";
  ASSERT_TRUE(got[0].playerScore);
  EXPECT_EQ(got[0].playerScore->rank, 4);
  ASSERT_EQ(got[1].scores.size(), 1u);
  EXPECT_EQ(got[1].scores[0].value, 90);
  EXPECT_TRUE(got[2].scores.empty());
  EXPECT_FALSE(got[2].playerScore);

  std::vector<platform::UserProfile> users;
  // The answer follows the order of the request, so the names can be matched to ranks one and
  // three. Bob and Dee tie at 300 and the earlier report ranks first.
  s->LoadUsers({got[0].scores[0].userId, "nobody", got[0].scores[2].userId},
               [&users](const std::vector<platform::UserProfile>& p) { users = p; });
  s->DeliverCompletions();
  ASSERT_EQ(users.size(), 2u) << "an unknown id is left out";
  EXPECT_EQ(users[0].userName, "Bob") << "the first to reach 300";
  EXPECT_EQ(users[1].userName, "Ada");
}

TEST_F(LocalGamesServiceTest, SignedOutLoadsDeliverNothing) {
  auto s = LocalGamesService::InMemory(&engineLog);
  int calls = 0;
  s->LoadScores({"SBL020000000000001"}, [&calls](const platform::LeaderboardScores& d) {
    ++calls;
    EXPECT_TRUE(d.scores.empty());
    EXPECT_FALSE(d.playerScore);
  });
  s->DeliverCompletions();
  // Counted so that the checks inside the callback cannot be skipped unnoticed; a signed-out load
  // is answered once, with empty data.
  EXPECT_EQ(calls, 1);
}

TEST_F(LocalGamesServiceTest, ScreensGetNamesStandingsAndOneNoticePerUnlock) {
  auto s = LocalGamesService::InMemory(&engineLog);
  s->Define({{"SBA010000000000001", "First", "Do the first thing", false},
             {"SBA010000000000002", "Second", "Do it often", true}},
            {{"SBL020000000000001", "Best score", "points"}});
  s->ShowAchievementsUI();
  EXPECT_TRUE(screens.achievementScreens.empty()) << "signed out: no screen";
  ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
  // P0 to P11 score 1000 to 1011, so the top ten runs from P11 down to P2. Ada's 5 comes after all
  // twelve, which makes her rank 13.
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(SignIn(*s, "P" + std::to_string(i)), SignInStatus::Success);
    s->ReportScore(1000 + i, "SBL020000000000001", nullptr);
  }
  ASSERT_EQ(SignIn(*s, "Ada"), SignInStatus::Success);
  s->ReportScore(5, "SBL020000000000001", nullptr);
  s->ReportProgress("SBA010000000000001", 100.0, nullptr);
  s->ReportProgress("SBA010000000000002", 40.0, nullptr);
  s->DeliverCompletions();
  // The achievement is already at 100, so this repeat must not raise a second notice. The other
  // one, at 40, has not earned any.
  s->ReportProgress("SBA010000000000001", 100.0, nullptr);
  s->DeliverCompletions();
  EXPECT_EQ(screens.notices, (std::vector<std::string>{"First"}));

  s->ShowAchievementsUI();
  s->ShowLeaderboardUI();
  ASSERT_EQ(screens.achievementScreens.size(), 1u);
  const auto& a = screens.achievementScreens[0];
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].definition.description, "Do the first thing");
  EXPECT_TRUE(a[0].unlockedAt);
  EXPECT_EQ(a[1].progress, 40.0);
  EXPECT_FALSE(a[1].unlockedAt);
  ASSERT_EQ(screens.boardScreens.size(), 1u);
  const platform::BoardView& b = screens.boardScreens[0][0];
  ASSERT_EQ(b.top.size(), 10u);
  EXPECT_EQ(b.top[0].name, "P11");
  ASSERT_TRUE(b.ownEntry);
  EXPECT_EQ(b.ownEntry->rank, 13) << "the player's own rank, below the top ten";
}

TEST_F(LocalGamesServiceTest, AFileWithoutProfilesIsCarriedOverToAProfileNobodyUsedYet) {
  const auto file = folder / "games.sqlite";
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Builds a version 1 file whose records belong to no profile. The id, progress and score
    // inserted here are what must be found again under "Player" at the end.
    sqlite3_exec(
        db,
        "CREATE TABLE achievements(id TEXT PRIMARY KEY NOT NULL, progress REAL NOT NULL, unlocked_at "
        "INTEGER);"
        "CREATE TABLE scores(board TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL);"
        "INSERT INTO achievements VALUES('SBA010000000000004', 100, 1700000000);"
        "INSERT INTO scores VALUES('SBL020000000000002', 76000, 1700000000);"
        "PRAGMA user_version = 1;",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  auto s = LocalGamesService::Open(file, &engineLog);
  EXPECT_FALSE(s->IsInMemory());
  // Nobody has signed in yet, so the unfiltered log can be counted; its one line tells under which
  // name the old records were put.
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("\"Player\""), std::string::npos);
  // The carried-over profile does not count as used last, so a silent sign-in must not pick it;
  // the records become visible once its name is chosen in the dialog.
  EXPECT_EQ(Silent(*s), SignInStatus::Canceled) << "the player still chooses";
  ASSERT_EQ(SignIn(*s, "Player"), SignInStatus::Success);
  EXPECT_EQ(s->Progress("SBA010000000000004"), 100.0);
  EXPECT_EQ(s->Scores("SBL020000000000002"), (std::vector<std::int64_t>{76000}));
}

}  // namespace
}  // namespace sparkbot::test
