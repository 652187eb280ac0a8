// The SQLite preference store: opening (and rescuing a damaged file), typed rows, reads and writes
// through statements prepared once.
#include "platform/store/SqlitePreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The type column holds the index of the value's alternative in PreferenceStore::Value.
constexpr int kIntType = 0;
constexpr int kFloatType = 1;
constexpr int kStringType = 2;

// Bumped when the table's layout changes; a file with another version is not ours to read.
constexpr int kSchemaVersion = 1;

// `value` has no declared type on purpose: a column with REAL affinity would store integral
// reals as integers on disk and hand -0.0 back as 0, so floats would not round-trip.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;";

constexpr const char* kSelect = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs ORDER BY key";

// Why a file could not be opened, and whether moving it aside would help.
struct OpenFailure {
  bool damaged = false;
  std::string reason;
};

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db != nullptr) {
    std::string detail = sqlite3_errmsg(db);
    if (!detail.empty() && detail != text) text += " (" + detail + ")";
  }
  return text;
}

// Errors that say the file itself is bad. Busy, full-disk and I/O errors are not: the file may be
// fine and in use, so it stays where it is and the caller hears why nothing opened.
bool IsDamage(int rc, const fs::path& file) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
      return true;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return Exists(file);
    default:
      return false;
  }
}

// Runs a statement that yields one text value (a pragma's answer).
int QueryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    out.clear();
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

// SQLite's integrity report runs over several lines; the notice is one.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  if (text.size() > 160) text = text.substr(0, 157) + "...";
  return text;
}

enum class Layout { Empty, Ours, Failed };

// Our layout is exactly one table `prefs(key, type, value)` at kSchemaVersion. A file with no
// tables is new; anything else is someone else's database or a version we cannot read. Only
// reads: a file that is not ours must reach its new name unchanged.
Layout InspectLayout(sqlite3* db, const fs::path& file, OpenFailure& failure) {
  std::string version;
  std::string objects;
  int rc = QueryText(db, "PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = QueryText(db, "SELECT count(*) FROM sqlite_master", objects);
  if (rc != SQLITE_OK) {
    failure = {IsDamage(rc, file), Describe(db, rc)};
    return Layout::Failed;
  }
  if (objects == "0" && version == "0") return Layout::Empty;
  if (version != std::to_string(kSchemaVersion)) {
    failure = {true, "it has another layout (version " + version + ")"};
    return Layout::Failed;
  }
  sqlite3_stmt* info = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &info, nullptr);
  if (rc != SQLITE_OK) {
    failure = {IsDamage(rc, file), Describe(db, rc)};
    return Layout::Failed;
  }
  std::vector<std::string> columns;
  while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
  }
  sqlite3_finalize(info);
  if (rc != SQLITE_DONE) {
    failure = {IsDamage(rc, file), Describe(db, rc)};
    return Layout::Failed;
  }
  if (columns != std::vector<std::string>{"key", "type", "value"}) {
    failure = {true, "it has another layout (no preference table)"};
    return Layout::Failed;
  }
  return Layout::Ours;
}

// Opens the file as our store and sets it up. On failure the handle is closed and null.
sqlite3* TryOpen(const fs::path& file, OpenFailure& failure) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](OpenFailure f) -> sqlite3* {
    failure = std::move(f);
    sqlite3_close(db);
    return nullptr;
  };
  auto failWith = [&](int code) { return fail({IsDamage(code, file), Describe(db, code)}); };
  if (rc != SQLITE_OK) return failWith(rc);
  sqlite3_extended_result_codes(db, 1);
  // Until the file is known to be ours, closing must not checkpoint: SQLite would then delete
  // the -wal beside a bad file, and with it bytes that belong in the rescued copy.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Another copy of the game may hold the write lock for a moment; wait instead of failing.
  sqlite3_busy_timeout(db, 2000);
  if (sqlite3_db_readonly(db, "main") == 1) return fail({Exists(file), "it cannot be written"});

  std::string check;
  rc = QueryText(db, "PRAGMA quick_check", check);
  if (rc != SQLITE_OK) return failWith(rc);
  if (check != "ok") return fail({true, "it is corrupt: " + OneLine(check)});
  const Layout layout = InspectLayout(db, file, failure);
  if (layout == Layout::Failed) return fail(std::move(failure));

  // Durability: in WAL mode a commit appends its frames to the -wal file with write(2) before
  // sqlite3_step returns, and synchronous=NORMAL only skips the fsync. Once write(2) has returned
  // the data is in the kernel's page cache, which a crash or kill of our process does not touch,
  // and the next open replays the WAL. Only a power cut or kernel crash can lose the last commits,
  // and even then the file stays consistent (the WAL's checksums cut it at the last whole commit).
  std::string mode;
  rc = QueryText(db, "PRAGMA journal_mode = WAL", mode);
  if (rc != SQLITE_OK) return failWith(rc);
  rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failWith(rc);

  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (layout == Layout::Empty) {
    rc = sqlite3_exec(db, (std::string("BEGIN IMMEDIATE;") + kCreateSchema + "COMMIT;").c_str(), nullptr,
                      nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return failWith(rc);
    }
  }
  return db;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
  return fs::path(p.string() + suffix);
}

// Renames the store and its companion files to a free "<name>.damaged-<stamp>[-n]". The -wal file
// must go with it: left behind, SQLite would replay its frames into the new, empty store.
bool MoveAside(const fs::path& file, fs::path& moved, std::string& error) {
  const std::string stamp = UtcStamp();
  fs::path target = WithSuffix(file, ".damaged-" + stamp);
  for (int n = 2; Exists(target) || Exists(WithSuffix(target, "-wal")); ++n) {
    target = WithSuffix(file, ".damaged-" + stamp + "-" + std::to_string(n));
  }
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    error = "could not move " + file.string() + " aside: " + ec.message();
    return false;
  }
  moved = target;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path companion = WithSuffix(file, suffix);
    if (!Exists(companion)) continue;
    fs::rename(companion, WithSuffix(target, suffix), ec);
    if (ec) {
      error = "could not move " + companion.string() + " aside: " + ec.message();
      return false;
    }
  }
  return true;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt*& stmt) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
}

// Resets a kept statement when the call that used it ends. Bindings are left in place: every use
// binds all parameters again before stepping, so a stale pointer is never read.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() { sqlite3_reset(stmt); }
};

// The 64-bit length keeps a huge string from wrapping to a negative one, which SQLite would read
// as "up to the first NUL"; SQLite refuses what is over its limit and the caller logs it.
void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void BindKey(sqlite3_stmt* stmt, const std::string& key) {
  BindText(stmt, 1, key);
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& file,
                                                                   std::string* notice) {
  std::string scratch;
  std::string& out = notice != nullptr ? *notice : scratch;
  out.clear();

  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      out = "Could not open the preference store " + file.string() + ": cannot create its folder (" +
            ec.message() + ")";
      return nullptr;
    }
  }

  OpenFailure failure;
  sqlite3* db = TryOpen(file, failure);
  if (db == nullptr) {
    if (!failure.damaged) {
      out = "Could not open the preference store " + file.string() + ": " + failure.reason;
      return nullptr;
    }
    fs::path moved;
    std::string moveError;
    if (!MoveAside(file, moved, moveError)) {
      out = "The preference store " + file.string() + " is damaged (" + failure.reason + ") and " + moveError;
      return nullptr;
    }
    OpenFailure again;
    db = TryOpen(file, again);
    if (db == nullptr) {
      out = "The preference store " + file.string() + " was damaged (" + failure.reason + "); moved it to " +
            moved.string() + " but could not create a new one: " + again.reason;
      return nullptr;
    }
    out = "The preference store " + file.string() + " was damaged (" + failure.reason + "); moved it to " +
          moved.string() + " and started with an empty store";
  }

  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, db));
  if (!Prepare(db, kSelect, store->select_) || !Prepare(db, kUpsert, store->upsert_) ||
      !Prepare(db, kDelete, store->delete_) || !Prepare(db, kDeleteAll, store->deleteAll_) ||
      !Prepare(db, kSelectAll, store->selectAll_)) {
    out = "Could not open the preference store " + file.string() + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

fs::path SqlitePreferenceStore::DefaultPath(const std::optional<fs::path>& dataDir) {
  if (dataDir.has_value()) return *dataDir / "prefs.sqlite";
  // An empty or relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "sparkbot" / "prefs.sqlite";
  }
  fs::path home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  // With no home at all the store lands beside the working folder rather than nowhere.
  return home / ".local" / "share" / "sparkbot" / "prefs.sqlite";
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  for (sqlite3_stmt* stmt : {select_, upsert_, delete_, deleteAll_, selectAll_}) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqlitePreferenceStore::Report(const std::string& line) const {
  if (log_ != nullptr) log_->Write(line);
}

void SqlitePreferenceStore::ReportWriteFailure(const std::string& what, const std::string& key) {
  Report("Could not " + what + " preference \"" + key + "\": " + sqlite3_errmsg(db_));
}

std::optional<PreferenceStore::Value> SqlitePreferenceStore::Decode(sqlite3_stmt* row, int typeColumn,
                                                                    const std::string& key) const {
  // Storage classes are read before any value: a read that converts makes them meaningless.
  const int base = typeColumn;
  const bool typeIsInteger = sqlite3_column_type(row, base) == SQLITE_INTEGER;
  const int storage = sqlite3_column_type(row, base + 1);
  const sqlite3_int64 type = typeIsInteger ? sqlite3_column_int64(row, base) : -1;
  std::optional<Value> value;
  if (typeIsInteger) {
    if (type == kIntType && storage == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(row, base + 1);
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        value = static_cast<int>(v);
    } else if (type == kFloatType && storage == SQLITE_FLOAT) {
      const double v = sqlite3_column_double(row, base + 1);
      // Every float we write widens to a double exactly; a double out of float range was not ours.
      if (std::isinf(v) || std::fabs(v) <= std::numeric_limits<float>::max()) value = static_cast<float>(v);
    } else if (type == kFloatType && storage == SQLITE_NULL) {
      // SQLite stores a NaN as NULL.
      value = std::numeric_limits<float>::quiet_NaN();
    } else if (type == kStringType && storage == SQLITE_TEXT) {
      const auto* text = static_cast<const char*>(sqlite3_column_blob(row, base + 1));
      value = std::string(text != nullptr ? text : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(row, base + 1)));
    }
  }
  if (!value && reportedKeys_.insert(key).second) {
    Report("Preference \"" + key +
           "\" holds a value that cannot be read; using the default and leaving it stored");
  }
  return value;
}

std::optional<PreferenceStore::Value> SqlitePreferenceStore::Find(const std::string& key) const {
  ResetOnExit reset{select_};
  BindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) return Decode(select_, 0, key);
  if (rc != SQLITE_DONE) Report("Could not read preference \"" + key + "\": " + sqlite3_errmsg(db_));
  return std::nullopt;
}

int SqlitePreferenceStore::ReadInt(const std::string& key, int defaultValue) const {
  auto value = Find(key);
  const int* v = value ? std::get_if<int>(&*value) : nullptr;
  return v != nullptr ? *v : defaultValue;
}

float SqlitePreferenceStore::ReadFloat(const std::string& key, float defaultValue) const {
  auto value = Find(key);
  const float* v = value ? std::get_if<float>(&*value) : nullptr;
  return v != nullptr ? *v : defaultValue;
}

std::string SqlitePreferenceStore::ReadString(const std::string& key, const std::string& defaultValue) const {
  auto value = Find(key);
  std::string* v = value ? std::get_if<std::string>(&*value) : nullptr;
  return v != nullptr ? std::move(*v) : defaultValue;
}

// Each write is its own autocommit transaction: when step returns, the commit is in the WAL.
void SqlitePreferenceStore::WriteInt(const std::string& key, int value) {
  ResetOnExit reset{upsert_};
  BindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, kIntType);
  sqlite3_bind_int(upsert_, 3, value);
  if (sqlite3_step(upsert_) != SQLITE_DONE) ReportWriteFailure("save", key);
  reportedKeys_.erase(key);
}

void SqlitePreferenceStore::WriteFloat(const std::string& key, float value) {
  ResetOnExit reset{upsert_};
  BindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, kFloatType);
  sqlite3_bind_double(upsert_, 3, static_cast<double>(value));
  if (sqlite3_step(upsert_) != SQLITE_DONE) ReportWriteFailure("save", key);
  reportedKeys_.erase(key);
}

void SqlitePreferenceStore::WriteString(const std::string& key, const std::string& value) {
  ResetOnExit reset{upsert_};
  BindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, kStringType);
  BindText(upsert_, 3, value);
  if (sqlite3_step(upsert_) != SQLITE_DONE) ReportWriteFailure("save", key);
  reportedKeys_.erase(key);
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const {
  ResetOnExit reset{select_};
  BindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Report("Could not read preference \"" + key + "\": " + sqlite3_errmsg(db_));
  }
  return rc == SQLITE_ROW;
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
  ResetOnExit reset{delete_};
  BindKey(delete_, key);
  if (sqlite3_step(delete_) != SQLITE_DONE) ReportWriteFailure("delete", key);
  reportedKeys_.erase(key);
}

void SqlitePreferenceStore::DeleteAll() {
  ResetOnExit reset{deleteAll_};
  if (sqlite3_step(deleteAll_) != SQLITE_DONE)
    Report(std::string("Could not delete the preferences: ") + sqlite3_errmsg(db_));
  reportedKeys_.clear();
}

std::map<std::string, PreferenceStore::Value> SqlitePreferenceStore::Snapshot() const {
  std::map<std::string, Value> out;
  ResetOnExit reset{selectAll_};
  int rc;
  while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(selectAll_, 0));
    std::string key(text != nullptr ? text : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(selectAll_, 0)));
    if (auto value = Decode(selectAll_, 1, key)) out.emplace(std::move(key), std::move(*value));
  }
  if (rc != SQLITE_DONE) Report(std::string("Could not list the preferences: ") + sqlite3_errmsg(db_));
  return out;
}

}  // namespace platform
