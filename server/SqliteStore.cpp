// The default store: one SQLite file in WAL mode, synced in full at each commit. Adds go through
// one writing connection, those that arrive together committed together (SQLite serialises
// writes anyway); every thread that reads gets a reading connection of its own, so list replies
// and their version checks never wait on each other or on an add.
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "server/AddBatches.h"
#include "server/ScoreStore.h"

namespace scores {

namespace {

std::atomic<std::uint64_t> nextStoreId{1};

// A connection that only reads, used by one thread at a time.
struct Reader {
  sqlite3* db = nullptr;
  sqlite3_stmt* top = nullptr;
  sqlite3_stmt* dataVersion = nullptr;
  ~Reader() {
    sqlite3_finalize(top);
    sqlite3_finalize(dataVersion);
    if (db != nullptr) sqlite3_close(db);
  }
};

class SqliteStore final : public ScoreStore {
 public:
  ~SqliteStore() override {
    readers_.clear();
    for (sqlite3_stmt* s : {add_}) sqlite3_finalize(s);
    if (db_ != nullptr) sqlite3_close(db_);
  }

  bool Open(const std::string& path, std::string& error) {
    path_ = path;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      error = "cannot open the score store " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
      return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    // FULL: an add is on disk, WAL synced, before it is acknowledged, so a power loss cannot
    // take back an add a client was told of.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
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
           ThisThreadsReader(error) != nullptr;
  }

  // Adds that arrive together share one transaction, so one sync to disk acknowledges them all.
  bool Add(const std::string& name, long long score, std::string& error) override {
    return batches_.Add(name, score, error, [this](const std::vector<PendingAdd*>& batch) { Commit(batch); });
  }

  bool Top(int limit, std::vector<Entry>& out, std::string& error) override {
    Reader* r = ThisThreadsReader(error);
    if (r == nullptr) return false;
    out.clear();
    sqlite3_bind_int(r->top, 1, limit);
    int rc;
    while ((rc = sqlite3_step(r->top)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(r->top, 0));
      out.push_back(
          {std::string(text ? text : "", sqlite3_column_bytes(r->top, 0)), sqlite3_column_int64(r->top, 1)});
    }
    sqlite3_reset(r->top);
    return rc == SQLITE_DONE || Fail(r->db, "list", error);
  }

  bool Version(std::uint64_t& version, std::string& error) override {
    Reader* r = ThisThreadsReader(error);
    if (r == nullptr) return false;
    // The reading connection's data_version moves whenever any other connection commits: this
    // store's writer, or another process's.
    const int rc = sqlite3_step(r->dataVersion);
    if (rc == SQLITE_ROW) version = static_cast<std::uint64_t>(sqlite3_column_int64(r->dataVersion, 0));
    sqlite3_reset(r->dataVersion);
    return rc == SQLITE_ROW || Fail(r->db, "version", error);
  }

 private:
  // One transaction for the batch; only one thread commits at a time. A failure fails the batch.
  void Commit(const std::vector<PendingAdd*>& batch) {
    bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < batch.size(); ++i) {
      sqlite3_bind_text(add_, 1, batch[i]->name.data(), static_cast<int>(batch[i]->name.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_int64(add_, 2, batch[i]->score);
      ok = sqlite3_step(add_) == SQLITE_DONE;
      sqlite3_reset(add_);
    }
    ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string error;
    if (!ok) {
      Fail(db_, "add", error);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (PendingAdd* p : batch) {
      p->ok = ok;
      p->error = error;
    }
  }

  // The calling thread's reading connection, opened on its first call. Threads are told apart by
  // a per-thread table keyed by store number, so a store made later never picks up a reader of
  // one that is gone.
  Reader* ThisThreadsReader(std::string& error) {
    thread_local std::vector<std::pair<std::uint64_t, Reader*>> mine;
    for (const auto& [id, reader] : mine)
      if (id == id_) return reader;
    auto reader = std::make_unique<Reader>();
    if (sqlite3_open_v2(path_.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      error = "cannot open the score store " + path_ +
              " to read: " + (reader->db ? sqlite3_errmsg(reader->db) : "out of memory");
      return nullptr;
    }
    sqlite3_busy_timeout(reader->db, 5000);
    if (!Prepare(reader->db, "SELECT name, score FROM scores ORDER BY score DESC, seq ASC LIMIT ?1",
                 &reader->top, error) ||
        !Prepare(reader->db, "PRAGMA data_version", &reader->dataVersion, error))
      return nullptr;
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(reader));
    if (mine.size() > 64) mine.erase(mine.begin());  // stores long gone
    mine.emplace_back(id_, readers_.back().get());
    return readers_.back().get();
  }

  bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
    return Prepare(db_, sql, statement, error);
  }
  static bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement, std::string& error) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK)
      return true;
    error = std::string("cannot prepare the score store: ") + sqlite3_errmsg(db);
    return false;
  }
  static bool Fail(sqlite3* db, const char* what, std::string& error) {
    error = std::string("score store ") + what + " failed: " + sqlite3_errmsg(db);
    return false;
  }

  const std::uint64_t id_ = nextStoreId.fetch_add(1);
  std::string path_;
  AddBatches batches_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* add_ = nullptr;
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Reader>> readers_;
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
