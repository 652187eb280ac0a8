// What one preference write costs, next to the floor: the same prepared upsert of the same row
// made straight on SQLite, on a connection set up like the store's. Both write to a real file.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/common/GoalMain.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// Times repeated writes of one integer under one key, through the preference store and through
// plain SQLite calls. Each benchmark works in its own scratch folder, which is deleted with its
// contents when the function returns, after the database is closed. Opening and preparing stay
// outside the timed loops. The first write inserts the row and the later ones update it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "sparkbot-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  fs::path File() const { return path_ / "prefs.sqlite"; }
  bool Ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

void BM_PreferenceWrite(benchmark::State& state) {
  ScratchFolder folder;
  std::string notice;
  auto store = folder.Ok() ? platform::SqlitePreferenceStore::Open(folder.File(), &notice) : nullptr;
  if (!store) {
    state.SkipWithError(("could not open the store: " + notice).c_str());
    return;
  }
  const std::string key = "money";
  int value = 0;
  // The value changes each time, so no write repeats what is already stored.
  for (auto _ : state) store->WriteInt(key, ++value);
}
BENCHMARK(BM_PreferenceWrite);

// The store's own table, connection flags and pragmas, with none of its code around the upsert.
void BM_RawUpsert(benchmark::State& state) {
  ScratchFolder folder;
  sqlite3* db = nullptr;
  if (!folder.Ok() || sqlite3_open_v2(folder.File().c_str(), &db,
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                      nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and closing a null one does nothing.
    sqlite3_close(db);
    state.SkipWithError("could not open the database");
    return;
  }
  sqlite3_exec(
      db,
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;",
      nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v3(db,
                     "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
  const std::string key = "money";
  int value = 0;
  for (auto _ : state) {
    // SQLITE_STATIC makes SQLite use key's bytes without copying them, which holds because key
    // outlives the loop.
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, 0);
    sqlite3_bind_int(upsert, 3, ++value);
    if (sqlite3_step(upsert) != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    // A statement that has been stepped must be reset before new values can be bound.
    sqlite3_reset(upsert);
  }
  // Finalized first, because sqlite3_close refuses to close a connection that still has
  // statements.
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_RawUpsert);

}  // namespace

int main(int argc, char** argv) {
  // 12 us for the store against 10 us for the raw upsert gives exactly 1.2.
  return RunWithGoals(argc, argv,
                      {{.name = "preference-write-vs-raw-upsert",
                        .numerator = "BM_PreferenceWrite",
                        .denominator = "BM_RawUpsert",
                        .bound = 1.2,
                        .unit = "x"}});
}
