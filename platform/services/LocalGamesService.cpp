// The local games service: opening (and rescuing a damaged file), keeping reports, answering them.
#include "platform/services/LocalGamesService.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>

#include "platform/core/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE achievements(id TEXT PRIMARY KEY NOT NULL, progress REAL NOT NULL, unlocked_at INTEGER);"
    "CREATE TABLE scores(board TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL);"
    "CREATE INDEX scores_by_board ON scores(board, score);"
    "PRAGMA user_version = 1;";

// Progress only ever rises: reporting an unlocked achievement again changes nothing.
constexpr const char* kUpsertProgress =
    "INSERT INTO achievements(id, progress, unlocked_at) VALUES(?1, ?2, CASE WHEN ?2 >= 100 THEN ?3 END) "
    "ON CONFLICT(id) DO UPDATE SET progress = max(progress, excluded.progress), "
    "unlocked_at = coalesce(unlocked_at, excluded.unlocked_at)";
constexpr const char* kInsertScore = "INSERT INTO scores(board, score, reported_at) VALUES(?1, ?2, ?3)";

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string UtcStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string Text(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return out;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(stmt, 0);
    out = t != nullptr ? reinterpret_cast<const char*>(t) : "";
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return out;
}

enum class Check { Ready, Damaged, Unusable };

// Makes the schema in an empty file, or checks that a used one is ours and sound.
Check Prepare(sqlite3* db, std::string& why) {
  int rc = SQLITE_OK;
  std::string version = Text(db, "PRAGMA user_version", rc);
  std::string objects = rc == SQLITE_OK ? Text(db, "SELECT count(*) FROM sqlite_master", rc) : "";
  if (rc != SQLITE_OK) {
    why = sqlite3_errstr(rc);
    int primary = rc & 0xff;
    return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? Check::Damaged : Check::Unusable;
  }
  if (version == "0" && objects == "0") {
    char* err = nullptr;
    rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      why = err != nullptr ? err : sqlite3_errstr(rc);
      sqlite3_free(err);
      return Check::Unusable;
    }
    return Check::Ready;
  }
  if (version != std::to_string(kSchemaVersion)) {
    why = "it has another layout (version " + version + ")";
    return Check::Damaged;
  }
  std::string health = Text(db, "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK || health != "ok") {
    why = rc != SQLITE_OK ? sqlite3_errstr(rc) : "its integrity check failed";
    return Check::Damaged;
  }
  // Both tables with the columns we write.
  sqlite3_stmt* probe = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT id, progress, unlocked_at FROM achievements LIMIT 0", -1, &probe,
                          nullptr);
  sqlite3_finalize(probe);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v2(db, "SELECT board, score, reported_at FROM scores LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
  }
  if (rc != SQLITE_OK) {
    why = "it has another layout";
    return Check::Damaged;
  }
  return Check::Ready;
}

sqlite3* OpenFile(const fs::path& file, std::string& why, Check& check) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = sqlite3_errstr(rc);
    sqlite3_close(db);
    check = Check::Unusable;
    return nullptr;
  }
  sqlite3_busy_timeout(db, 200);
  check = Prepare(db, why);
  if (check != Check::Ready) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
  return db;
}

sqlite3* OpenMemory() {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
  return db;
}

}  // namespace

std::unique_ptr<LocalGamesService> LocalGamesService::Open(const fs::path& file, Log* log) {
  auto say = [log](const std::string& line) {
    if (log != nullptr) log->Write(line);
  };
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::string why;
  Check check = Check::Unusable;
  sqlite3* db = ec ? nullptr : OpenFile(file, why, check);
  if (ec) why = ec.message();
  if (db == nullptr && check == Check::Damaged) {
    fs::path aside = file;
    aside += ".damaged-" + UtcStamp();
    std::error_code mv;
    fs::rename(file, aside, mv);
    for (const char* extra : {"-wal", "-shm"}) {
      fs::path from = file;
      from += extra;
      fs::path to = aside;
      to += extra;
      std::error_code ignored;
      if (fs::exists(from, ignored)) fs::rename(from, to, ignored);
    }
    if (!mv) {
      say("games service: " + file.string() + " could not be read (" + why + "); moved it to " +
          aside.string() + " and started a new one");
      db = OpenFile(file, why, check);
    } else {
      why += "; and it could not be moved aside: " + mv.message();
    }
  }
  if (db != nullptr) return std::unique_ptr<LocalGamesService>(new LocalGamesService(db, file, false, log));
  say("games service: cannot use " + file.string() + " (" + why +
      "); achievements and scores are kept only until the game closes");
  return std::unique_ptr<LocalGamesService>(new LocalGamesService(OpenMemory(), file, true, log));
}

std::unique_ptr<LocalGamesService> LocalGamesService::InMemory(Log* log) {
  return std::unique_ptr<LocalGamesService>(new LocalGamesService(OpenMemory(), {}, true, log));
}

fs::path LocalGamesService::BesidePreferences(const fs::path& preferencesFile) {
  return preferencesFile.parent_path() / "games.sqlite";
}

LocalGamesService::LocalGamesService(sqlite3* db, fs::path file, bool inMemory, Log* log)
    : db_(db), file_(std::move(file)), inMemory_(inMemory), log_(log) {}

LocalGamesService::~LocalGamesService() {
  sqlite3_close(db_);
}

void LocalGamesService::Report(const std::string& line) const {
  if (log_ != nullptr) log_->Write(line);
}

void LocalGamesService::Answer(Completion done, bool success) {
  if (done) pending_.emplace_back(std::move(done), success);
}

void LocalGamesService::ReportProgress(const std::string& achievementId, double progress, Completion done) {
  if (achievementId.empty() || !std::isfinite(progress)) {
    Report("games service: refused a progress report with " +
           std::string(achievementId.empty() ? "no achievement id" : "a progress that is not a number"));
    Answer(std::move(done), false);
    return;
  }
  progress = std::clamp(progress, 0.0, 100.0);
  sqlite3_stmt* stmt = nullptr;
  int rc = db_ == nullptr ? SQLITE_CANTOPEN : sqlite3_prepare_v2(db_, kUpsertProgress, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, achievementId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 2, progress);
    sqlite3_bind_int64(stmt, 3, NowSeconds());
    rc = sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  bool ok = rc == SQLITE_DONE;
  if (!ok)
    Report("games service: could not keep the progress of " + achievementId + ": " + sqlite3_errstr(rc));
  Answer(std::move(done), ok);
}

void LocalGamesService::ReportScore(std::int64_t score, const std::string& boardId, Completion done) {
  if (boardId.empty()) {
    Report("games service: refused a score report with no board id");
    Answer(std::move(done), false);
    return;
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = db_ == nullptr ? SQLITE_CANTOPEN : sqlite3_prepare_v2(db_, kInsertScore, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, boardId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, score);
    sqlite3_bind_int64(stmt, 3, NowSeconds());
    rc = sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  bool ok = rc == SQLITE_DONE;
  if (!ok) Report("games service: could not keep a score for " + boardId + ": " + sqlite3_errstr(rc));
  Answer(std::move(done), ok);
}

void LocalGamesService::DeliverCompletions() {
  if (pending_.empty()) return;
  // Reports made by a completion are answered at the next call, as a remote reply would be.
  delivering_.clear();
  delivering_.swap(pending_);
  for (auto& [done, success] : delivering_) done(success);
  delivering_.clear();
}

std::optional<double> LocalGamesService::Progress(const std::string& achievementId) const {
  sqlite3_stmt* stmt = nullptr;
  std::optional<double> out;
  if (db_ == nullptr || sqlite3_prepare_v2(db_, "SELECT progress FROM achievements WHERE id = ?1", -1, &stmt,
                                           nullptr) != SQLITE_OK) {
    return out;
  }
  sqlite3_bind_text(stmt, 1, achievementId.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(stmt) == SQLITE_ROW) out = sqlite3_column_double(stmt, 0);
  sqlite3_finalize(stmt);
  return out;
}

std::map<std::string, double> LocalGamesService::Achievements() const {
  std::map<std::string, double> out;
  sqlite3_stmt* stmt = nullptr;
  if (db_ == nullptr ||
      sqlite3_prepare_v2(db_, "SELECT id, progress FROM achievements", -1, &stmt, nullptr) != SQLITE_OK) {
    return out;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_double(stmt, 1);
  }
  sqlite3_finalize(stmt);
  return out;
}

std::optional<std::int64_t> LocalGamesService::BestScore(const std::string& boardId) const {
  std::vector<std::int64_t> all = Scores(boardId);
  if (all.empty()) return std::nullopt;
  return *std::max_element(all.begin(), all.end());
}

std::vector<std::int64_t> LocalGamesService::Scores(const std::string& boardId) const {
  std::vector<std::int64_t> out;
  sqlite3_stmt* stmt = nullptr;
  if (db_ == nullptr || sqlite3_prepare_v2(db_, "SELECT score FROM scores WHERE board = ?1 ORDER BY rowid",
                                           -1, &stmt, nullptr) != SQLITE_OK) {
    return out;
  }
  sqlite3_bind_text(stmt, 1, boardId.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
  sqlite3_finalize(stmt);
  return out;
}

std::shared_ptr<LocalGamesService> InstallLocalGamesService(Engine& engine, const fs::path& file) {
  std::shared_ptr<LocalGamesService> service =
      file.empty() ? LocalGamesService::InMemory(&engine.log) : LocalGamesService::Open(file, &engine.log);
  engine.SetService<GamesService>(service);
  engine.AddSystem(service.get());
  return service;
}

}  // namespace platform
