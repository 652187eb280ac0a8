// The SQLite store's own promises: it persists, an acknowledged write survives a kill of the
// process, a damaged file is moved aside whole, and odd stored rows or failed writes are logged
// rather than crashing or passing silently.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/Log.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "tests/store/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferenceStore;
using sparkbot::test::ReadFile;
using sparkbot::test::TempFolder;
using sparkbot::test::WriteFile;
using ::testing::HasSubstr;

// Runs SQL on a file with a plain connection, outside the store.
void Exec(const fs::path& file, const std::string& sql) {
  // An ASSERT in a helper leaves only the helper, so the calling test carries on after a failure
  // here.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before sqlite3_free releases it, and the connection is closed before the
  // final ASSERT, which would otherwise return early and leave it open.
  std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Counts raw rows, including those the store cannot read and leaves out of Snapshot. Gives -1 when
// the query yields no row, which can never match an expected count.
int CountRows(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &stmt, nullptr);
  const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

// The rescue folders beside a store, finished or not.
std::vector<fs::path> Damaged(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
  }
  // directory_iterator gives no particular order, so sorting keeps the result stable.
  std::sort(out.begin(), out.end());
  return out;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  // For stores expected to be healthy: any notice fails the test. Tests that expect a notice call
  // SqlitePreferenceStore::Open directly. The log is attached after opening, so lines_ holds only
  // what later calls report.
  std::unique_ptr<SqlitePreferenceStore> Open() {
    std::string notice;
    auto store = SqlitePreferenceStore::Open(file_, &notice);
    EXPECT_NE(store, nullptr) << notice;
    EXPECT_EQ(notice, "");
    if (store) store->SetLog(&log_);
    return store;
  }

  TempFolder folder_;
  // The two folders above the file do not exist yet, so a test that opens the store straight away
  // also relies on it to create them.
  fs::path file_ = folder_ / "data" / "sparkbot" / "prefs.sqlite";
  platform::Log log_;
  // The initializer uses log_, so this member must stay declared after it.
  std::shared_ptr<platform::MemoryLogSink> lines_ = [this] {
    auto sink = std::make_shared<platform::MemoryLogSink>();
    log_.AddSink(sink);
    return sink;
  }();
};

TEST_F(SqliteStoreTest, EverythingWrittenIsThereAfterReopening) {
  {
    auto store = Open();
    store->WriteInt("money", 120);
    store->WriteFloat("MusicVolume", -15.0f);
    store->WriteString("username", "ada");
    // The same key is written with two types. The later write must replace the value and its type,
    // leaving one float entry in the snapshot.
    store->WriteInt("CalibratedTilt", 1);
    store->WriteFloat("CalibratedTilt", 0.125f);
    store->WriteInt("deaths", 3);
    store->DeleteKey("deaths");
  }
  auto store = Open();
  // Both floats have exact binary forms, so the snapshot can be compared for equality without a
  // tolerance.
  const std::map<std::string, platform::PreferenceStore::Value> expected = {
      {"CalibratedTilt", 0.125f}, {"MusicVolume", -15.0f}, {"money", 120}, {"username", std::string("ada")}};
  EXPECT_EQ(store->Snapshot(), expected);
  store->DeleteAll();
  // Closes the store first, so the next check reads what reached the file and not what this object
  // holds in memory.
  store.reset();
  EXPECT_TRUE(Open()->Snapshot().empty());
}

TEST_F(SqliteStoreTest, StoreFileIsInWalMode) {
  // The temporary store closes at the end of this statement. WAL mode is recorded in the database
  // file, so a plain connection can still see it afterwards.
  Open();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// A child process writes, acknowledging each write over a pipe once it has returned, and is
// killed without warning while it is still writing. Every acknowledged write must be on disk.
TEST_F(SqliteStoreTest, AcknowledgedWritesSurviveAKilledProcess) {
  constexpr int kAcks = 300;
  auto intKey = [](int i) { return "plays" + std::to_string(i); };
  auto floatKey = [](int i) { return "playtime" + std::to_string(i); };
  auto stringKey = [](int i) { return "name" + std::to_string(i); };
  ASSERT_TRUE(fs::create_directories(file_.parent_path()));

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves only through _exit or the kill. A normal return would run the rest of the
  // test program in the child, and the fixture's destructor would delete the folder the parent is
  // about to check.
  if (child == 0) {
    close(pipeFds[0]);
    auto store = SqlitePreferenceStore::Open(file_, nullptr);
    if (!store) _exit(3);
    // Far more rounds than the parent waits for, so the kill lands while writes are still going
    // on.
    for (int i = 0; i < 1000000; ++i) {
      store->WriteInt(intKey(i), i);
      store->WriteFloat(floatKey(i), static_cast<float>(i) + 0.5f);
      store->WriteString(stringKey(i), "player " + std::to_string(i));
      // One byte vouches for all three writes of its round: after 300 bytes, the keys numbered 0
      // to 299 must be on disk in each type.
      if (write(pipeFds[1], "k", 1) != 1) _exit(4);
    }
    // Should the loop ever finish, the child waits here so that it still ends by the signal the
    // parent checks for.
    pause();
    _exit(0);
  }
  // The parent must drop its own write end. Otherwise read would never see end of file if the
  // child died early, and the loop below would hang.
  close(pipeFds[1]);
  int acked = 0;
  char byte;
  while (acked < kAcks && read(pipeFds[0], &byte, 1) == 1) ++acked;
  // The read end stays open until the child is gone, so the child cannot fail on a broken pipe
  // before the kill reaches it.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeFds[0]);
  // Fewer bytes than expected means the child stopped by itself: code 3 if the store did not open,
  // 4 if the pipe write failed. The printed status is the raw wait value, not the bare code.
  ASSERT_EQ(acked, kAcks) << "the writer stopped early, exit status " << status;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed mid-run";

  // Open also demands an empty notice, so the files left by the kill must not be taken for damage.
  // The child may have written more rounds than were counted; only the counted ones are checked.
  auto store = Open();
  for (int i = 0; i < acked; ++i) {
    // The default of -1 is never a written value, so a lost key cannot pass as a stored one.
    ASSERT_EQ(store->ReadInt(intKey(i), -1), i) << "write " << i;
    ASSERT_EQ(store->ReadFloat(floatKey(i), -1.0f), static_cast<float>(i) + 0.5f) << "write " << i;
    ASSERT_EQ(store->ReadString(stringKey(i)), "player " + std::to_string(i)) << "write " << i;
  }
  EXPECT_FALSE(lines_->Contains("cannot be read"));
}

// One kind of damage. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct DamageCase {
  const char* name;
  // Puts a bad store at the path (and maybe a -wal beside it).
  void (*make)(const fs::path& file);
  const char* reason;  // part of the notice
};

void Garbage(const fs::path& file) {
  std::string bytes;
  // A fixed pattern, the same in each run. It starts 0, 138, 25 (7919 % 251 is 138, and 15838 %
  // 251 is 25), so it cannot be mistaken for SQLite's header text.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
  WriteFile(file, bytes);
}

void GarbageWithWal(const fs::path& file) {
  Garbage(file);
  WriteFile(fs::path(file.string() + "-wal"), "not a write-ahead log either");
}

// The 16 bytes of header text, whose closing zero needs the explicit length, plus 84 filler bytes
// make 100, the full size of SQLite's file header. The text matches but the fields after it are
// nonsense.
void HeaderOnly(const fs::path& file) {
  // Looks like a database for its first bytes, then ends.
  WriteFile(file, std::string("SQLite format 3\0", 16) + std::string(84, '\x01'));
}

void ScribbledPages(const fs::path& file) {
  {
    // The inner scope closes the store before the file is read, so that the rows are in the main
    // file and not still in the -wal.
    auto store = SqlitePreferenceStore::Open(file, nullptr);
    for (int i = 0; i < 2000; ++i) store->WriteString("key" + std::to_string(i), std::string(40, 'v'));
  }
  std::string bytes = ReadFile(file);
  // The damage needs pages beyond the first. 2000 values of 40 bytes come to 80000 bytes, well
  // over the 20480 asked for here.
  ASSERT_GT(bytes.size(), 5u * 4096u);
  // Starts at byte 4112 and hits every 97th byte after it. The first 4096 bytes, with the header
  // and schema, stay intact, so the file still passes for a database and has to be found corrupt
  // by looking deeper.
  for (std::size_t i = 4096 + 16; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(0xA5);
  WriteFile(file, bytes);
}

// A sound SQLite file without a prefs table. It must be moved aside too, not adopted or added to.
void ForeignDatabase(const fs::path& file) {
  std::filesystem::create_directories(file.parent_path());
  Exec(file, "CREATE TABLE scores(name TEXT, score INTEGER); INSERT INTO scores VALUES('ada', 400);");
}

// Has a prefs table, but with an extra column and user_version 2, so finding the table's name is
// not enough to accept the file.
void NewerLayout(const fs::path& file) {
  std::filesystem::create_directories(file.parent_path());
  Exec(file,
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, stamp) WITHOUT ROWID;"
       "INSERT INTO prefs VALUES('money', 0, 5, 1); PRAGMA user_version = 2;");
}

class DamagedStoreTest : public SqliteStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideWholeAndAnEmptyStoreOpens) {
  GetParam().make(file_);
  // Taken before the store touches anything, so the comparison below shows the rescue moved the
  // bytes unchanged.
  const std::string before = ReadFile(file_);
  const fs::path wal(file_.string() + "-wal");
  const std::optional<std::string> walBefore = fs::exists(wal) ? std::optional(ReadFile(wal)) : std::nullopt;

  std::string notice;
  auto store = SqlitePreferenceStore::Open(file_, &notice);
  ASSERT_NE(store, nullptr) << notice;

  const auto moved = Damaged(file_.parent_path());
  // Must stop the test on failure, since moved[0] is used from here on.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_THAT(moved[0].filename().string(), ::testing::StartsWith("prefs.sqlite.damaged-"));
  EXPECT_TRUE(fs::is_directory(moved[0]));
  EXPECT_EQ(ReadFile(moved[0] / "prefs.sqlite"), before) << "the damaged file changed on its way aside";
  if (walBefore) {
    EXPECT_EQ(ReadFile(moved[0] / "prefs.sqlite-wal"), *walBefore);
  }
  EXPECT_THAT(notice, HasSubstr(moved[0].string()));
  EXPECT_THAT(notice, HasSubstr(GetParam().reason));
  EXPECT_EQ(notice.find('\n'), std::string::npos) << "the notice is one line";

  EXPECT_TRUE(store->Snapshot().empty());
  store->WriteInt("starts", 1);
  store.reset();
  // This second open also expects no notice, so the replacement store must itself pass as healthy.
  EXPECT_EQ(Open()->ReadInt("starts"), 1) << "the fresh store does not persist";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedStoreTest,
    ::testing::Values(DamageCase{"GarbageBytes", Garbage, "not a database"},
                      DamageCase{"GarbageWithItsWal", GarbageWithWal, "not a database"},
                      DamageCase{"TruncatedAfterTheHeader", HeaderOnly, "not a database"},
                      DamageCase{"PagesScribbledOver", ScribbledPages, "corrupt"},
                      DamageCase{"AnotherProgramsDatabase", ForeignDatabase, "another layout"},
                      DamageCase{"ANewerLayout", NewerLayout, "another layout"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, RepeatedDamageNeverOverwritesAnEarlierRescue) {
  Garbage(file_);
  // The returned store is a temporary and closes at once, leaving the path free to be damaged
  // again.
  ASSERT_NE(SqlitePreferenceStore::Open(file_, nullptr), nullptr);
  // The second rescue can fall in the same second as the first, so a folder name built from a time
  // in seconds is not enough to keep them apart.
  WriteFile(file_, "second damaged file");
  ASSERT_NE(SqlitePreferenceStore::Open(file_, nullptr), nullptr);
  const auto moved = Damaged(file_.parent_path());
  ASSERT_EQ(moved.size(), 2u);
  std::vector<std::string> contents = {ReadFile(moved[0] / "prefs.sqlite"),
                                       ReadFile(moved[1] / "prefs.sqlite")};
  // Sorted by content, so the test does not depend on how the two folders are named. The garbage
  // begins with a zero byte and therefore comes before the text.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[1], "second damaged file");
  EXPECT_EQ(contents[0].size(), 5000u);
}

TEST_F(SqliteStoreTest, FolderThatCannotBeMadeGivesAStoreThatSavesNothingAndSaysWhy) {
  // A plain file stands where a folder is needed, so creating the path fails whatever the user's
  // permissions, even for root.
  WriteFile(folder_ / "plainfile", "x");
  const fs::path file = folder_ / "plainfile" / "sparkbot" / "prefs.sqlite";
  std::string notice;
  auto store = SqlitePreferenceStore::Open(file, &notice);
  ASSERT_NE(store, nullptr);
  EXPECT_THAT(notice, HasSubstr(file.string()));
  EXPECT_THAT(notice, HasSubstr("folder"));
  EXPECT_EQ(store->ReadInt("money", 7), 7);
  EXPECT_FALSE(store->WriteInt("money", 5));
  // The default of 7 comes back, not the refused 5, so a failed write must not linger in memory.
  EXPECT_EQ(store->ReadInt("money", 7), 7) << "nothing it could not store is kept";
  EXPECT_THAT(store->WriteProblem(), HasSubstr("folder"));
  EXPECT_EQ(ReadFile(folder_ / "plainfile"), "x");
}

// A rescue cut short by a kill at any point is finished at the next open: the damaged file and its
// -wal end up together in one folder, and the new store never sees the old -wal.
TEST_F(SqliteStoreTest, MoveAsideCutShortAnywhereIsFinishedWhole) {
  struct Cut {
    const char* name;
    std::vector<const char*> alreadyMoved;  // into the .moving folder before the kill
  };
  // Each case goes one step further through the same order: -wal, -shm, then the main file, whose
  // suffix is empty. Together they cover a kill before, between and after the moves.
  const Cut cuts[] = {{"FolderMade", {}},
                      {"WalMoved", {"-wal"}},
                      {"WalAndShmMoved", {"-wal", "-shm"}},
                      {"AllMovedFolderNotNamed", {"-wal", "-shm", ""}}};
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    // A folder per case keeps the count of rescue folders at one.
    TempFolder folder;
    const fs::path file = folder / "prefs.sqlite";
    Garbage(file);
    WriteFile(fs::path(file.string() + "-wal"), "frames of the damaged file");
    WriteFile(fs::path(file.string() + "-shm"), "index");
    const std::string mainBytes = ReadFile(file);
    // The time in this name is fixed, so finishing this rescue can be told from starting another:
    // the final folder must keep the same stamp and lose only .moving.
    const fs::path staging = folder / "prefs.sqlite.damaged-20260101T000000Z.moving";
    fs::create_directory(staging);
    for (const char* suffix : cut.alreadyMoved) {
      fs::rename(file.string() + suffix, staging / ("prefs.sqlite" + std::string(suffix)));
    }

    std::string notice;
    auto store = SqlitePreferenceStore::Open(file, &notice);
    ASSERT_NE(store, nullptr);
    const auto moved = Damaged(folder.Path());
    ASSERT_EQ(moved.size(), 1u) << notice;
    EXPECT_EQ(moved[0].filename(), "prefs.sqlite.damaged-20260101T000000Z");
    EXPECT_EQ(ReadFile(moved[0] / "prefs.sqlite"), mainBytes);
    EXPECT_EQ(ReadFile(moved[0] / "prefs.sqlite-wal"), "frames of the damaged file");
    EXPECT_THAT(notice, HasSubstr(moved[0].string()));
    EXPECT_TRUE(store->Snapshot().empty());
    EXPECT_TRUE(store->WriteInt("starts", 1));
    EXPECT_TRUE(store->Writable());
  }
}

// Rows the store did not write (an edited file, a bug in an older build) read as the default, are
// logged once per key, and stay stored; the next write of the key replaces them.
TEST_F(SqliteStoreTest, UnreadableRowsGiveTheDefaultAndAreKept) {
  // Creates the table and one good row, then closes, so the next statements can insert behind the
  // store's back.
  Open()->WriteInt("good", 1);
  // Each row breaks one rule: an unknown type code, text under an integer, 2 to the 40th in a
  // 32-bit int, 1e300 where a float ends near 3.4e38, a blob under a string, and a type that is
  // not a number.
  Exec(file_,
       "INSERT INTO prefs VALUES('unknownType', 7, 1);"
       "INSERT INTO prefs VALUES('intHoldingText', 0, 'seven');"
       "INSERT INTO prefs VALUES('intTooWide', 0, 1099511627776);"
       "INSERT INTO prefs VALUES('floatTooWide', 1, 1e300);"
       "INSERT INTO prefs VALUES('stringHoldingBlob', 2, x'00ff');"
       "INSERT INTO prefs VALUES('typeNotANumber', 'int', 1);");
  const char* bad[] = {"unknownType",  "intHoldingText",    "intTooWide",
                       "floatTooWide", "stringHoldingBlob", "typeNotANumber"};
  auto store = Open();
  for (const char* key : bad) {
    SCOPED_TRACE(key);
    // The key still counts as present, although each typed read falls back to its default.
    EXPECT_TRUE(store->HasKey(key));
    EXPECT_EQ(store->ReadInt(key, -1), -1);
    EXPECT_EQ(store->ReadFloat(key, -1.0f), -1.0f);
    EXPECT_EQ(store->ReadString(key, "d"), "d");
    // Three reads have gone by, yet exactly one line may name the key. Searching for it with its
    // quotes avoids matching a longer key that contains it.
    const auto logged = lines_->Lines();
    EXPECT_EQ(
        std::count_if(logged.begin(), logged.end(),
                      [&](const std::string& l) { return l.find(std::string("\"") + key + "\"") != l.npos; }),
        1);
  }
  // Snapshot leaves unreadable rows out instead of reporting defaults for them.
  EXPECT_EQ(store->Snapshot(), (std::map<std::string, platform::PreferenceStore::Value>{{"good", 1}}));

  store->WriteInt("intHoldingText", 7);
  EXPECT_EQ(store->ReadInt("intHoldingText"), 7);
  store.reset();
  // One good row plus six bad ones makes 7. Writing intHoldingText replaced its row, so the count
  // does not change.
  EXPECT_EQ(CountRows(file_), 1 + static_cast<int>(std::size(bad))) << "unreadable rows were dropped";
  // The repaired key now joins the good one; the other five stay hidden.
  EXPECT_EQ(Open()->Snapshot().size(), 2u);
}

// Another connection holds the write lock past the store's patience: the write fails, and says so.
TEST_F(SqliteStoreTest, WriteThatCannotBeSavedIsLogged) {
  auto store = Open();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything, and holds it until
  // the ROLLBACK.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->WriteInt("money", 5);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(lines_->Contains("Could not save preference \"money\""))
      << ::testing::PrintToString(lines_->Lines());
}

// The environment belongs to the whole process, so both variables are saved before the test and
// put back after it, even when an expectation fails.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // The value is copied because a later setenv may invalidate getenv's pointer. An empty
      // optional means unset, which is kept apart from set but empty.
      saved_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name, value);
  }
  // Unsets the variable when there is no value. The final 1 passed to setenv lets it overwrite an
  // existing one.
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EnvironmentTest, DefaultPathPrefersDataDirThenXdgThenHome) {
  struct Case {
    std::optional<fs::path> dataDir;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
  };
  // Each row drops or spoils the choice before it. An XDG value that is empty or relative counts
  // as unset: "relative/dir" with home /h gives the path under /h/.local/share. The sparkbot
  // folder is added under XDG or home, but not under an explicit data folder.
  const Case cases[] = {
      {"/d", "/x", "/h", "/d/prefs.sqlite"},
      {std::nullopt, "/x", "/h", "/x/sparkbot/prefs.sqlite"},
      {std::nullopt, std::nullopt, "/h", "/h/.local/share/sparkbot/prefs.sqlite"},
      {std::nullopt, "", "/h", "/h/.local/share/sparkbot/prefs.sqlite"},
      {std::nullopt, "relative/dir", "/h", "/h/.local/share/sparkbot/prefs.sqlite"},
  };
  for (const auto& c : cases) {
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(SqlitePreferenceStore::DefaultPath(c.dataDir), c.expected)
        << "dataDir " << c.dataDir.value_or("-") << ", XDG " << c.xdg.value_or("-");
  }
}

}  // namespace
