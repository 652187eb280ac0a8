// The default store: one SQLite file in WAL mode, one connection behind a mutex (writes are
// serialised by SQLite anyway, and list replies are cached above the store).
#include <sqlite3.h>

#include <mutex>

#include "server/ScoreStore.h"

namespace scores {

namespace {

// Runs its operations on three statements that Open prepares once. A statement keeps its bindings
// and position between calls, and the connection is opened without SQLite's own mutex, so Add, Top
// and Version hold mutex_ from the first use of a statement until after its reset.
class SqliteStore final : public ScoreStore {
 public:
  ~SqliteStore() override {
    // Statements go before the connection, since sqlite3_close refuses while one is left. After a
    // failed Open some may be null, which sqlite3_finalize ignores.
    for (sqlite3_stmt* s : {add_, top_, dataVersion_}) sqlite3_finalize(s);
    if (db_ != nullptr) sqlite3_close(db_);
  }

  bool Open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still leaves a handle, which carries the message and is closed by
      // the destructor.
      error = "cannot open the score store " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
      return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS scores(name TEXT PRIMARY KEY, score INTEGER NOT NULL, seq INTEGER NOT "
        "NULL);"
        "CREATE INDEX IF NOT EXISTS scores_rank ON scores(score DESC, seq ASC);"
        "CREATE INDEX IF NOT EXISTS scores_seq ON scores(seq);";
    char* message = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
      error = "cannot prepare the score store " + path + ": " + (message ? message : sqlite3_errmsg(db_));
      sqlite3_free(message);
      return false;
    }
    // seq orders equal scores: the entry that reached its score first has the smaller number.
    return Prepare(
               "INSERT INTO scores(name, score, seq) VALUES(?1, ?2, (SELECT coalesce(max(seq), 0) + 1 FROM "
               "scores)) "
               "ON CONFLICT(name) DO UPDATE SET score = excluded.score, seq = excluded.seq "
               "WHERE excluded.score > scores.score",
               &add_, error) &&
           Prepare("SELECT name, score FROM scores ORDER BY score DESC, seq ASC LIMIT ?1", &top_, error) &&
           Prepare("PRAGMA data_version", &dataVersion_, error);
  }

  // A higher score takes a new seq as well. If "A" has 50 (seq 1) and "B" has 70 (seq 2), a 70 for
  // "A" gets seq 3 and ranks behind "B"; sending it again changes nothing.
  bool Add(const std::string& name, long long score, std::string& error) override {
    std::lock_guard lock(mutex_);
    // SQLITE_TRANSIENT makes SQLite copy the name: the binding outlives this call, the caller's
    // string may not.
    sqlite3_bind_text(add_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(add_, 2, score);
    const int rc = sqlite3_step(add_);
    sqlite3_reset(add_);
    if (rc != SQLITE_DONE) return Fail("add", error);
    // A score that did not beat the stored one changes no row, so the version stays and a cached
    // list remains usable.
    if (sqlite3_changes(db_) > 0) ++localChanges_;
    return true;
  }

  bool Top(int limit, std::vector<Entry>& out, std::string& error) override {
    std::lock_guard lock(mutex_);
    out.clear();
    sqlite3_bind_int(top_, 1, limit);
    int rc;
    while ((rc = sqlite3_step(top_)) == SQLITE_ROW) {
      // Fetched before sqlite3_column_bytes is asked for the length, as fetching the text may
      // convert the value and alter its size.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(top_, 0));
      out.push_back(
          {std::string(text ? text : "", sqlite3_column_bytes(top_, 0)), sqlite3_column_int64(top_, 1)});
    }
    sqlite3_reset(top_);
    return rc == SQLITE_DONE || Fail("list", error);
  }

  bool Version(std::uint64_t& version, std::string& error) override {
    std::lock_guard lock(mutex_);
    // data_version moves when another connection commits; our own commits move localChanges_.
    const int rc = sqlite3_step(dataVersion_);
    const auto others =
        rc == SQLITE_ROW ? static_cast<std::uint64_t>(sqlite3_column_int64(dataVersion_, 0)) : 0;
    sqlite3_reset(dataVersion_);
    if (rc != SQLITE_ROW) return Fail("version", error);
    // With a data_version of 3 and two local changes the result is 5; one more improving add here
    // makes it 6.
    version = others + localChanges_;
    return true;
  }

 private:
  bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK)
      return true;
    error = std::string("cannot prepare the score store: ") + sqlite3_errmsg(db_);
    return false;
  }
  bool Fail(const char* what, std::string& error) {
    error = std::string("score store ") + what + " failed: " + sqlite3_errmsg(db_);
    return false;
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* add_ = nullptr;
  sqlite3_stmt* top_ = nullptr;
  sqlite3_stmt* dataVersion_ = nullptr;
  std::uint64_t localChanges_ = 0;
};

}  // namespace

// On failure the half-open store is destroyed on return, and its destructor releases whatever Open
// had acquired.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, std::string& error) {
  auto store = std::make_unique<SqliteStore>();
  if (!store->Open(path, error)) return nullptr;
  return store;
}

}  // namespace scores
