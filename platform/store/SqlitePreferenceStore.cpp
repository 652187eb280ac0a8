// The SQLite preference store: opening (and rescuing a damaged file), typed rows, reads and writes
// through statements prepared once.
#include "platform/store/SqlitePreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// Errors that say the file itself is bad: only these move it aside. Permissions, a read-only
// file or folder, locks, a full disk and I/O errors say nothing about the file: it may be fine,
// so it stays where it is and the caller hears why it cannot be used.
bool IsDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

// SQLite's words for a failure, with the system's reason when there is one ("unable to open
// database file (Permission denied)").
std::string Why(sqlite3* db, int rc) {
  std::string text = Describe(db, rc);
  const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (err != 0 && (rc & 0xff) != SQLITE_NOTADB && (rc & 0xff) != SQLITE_CORRUPT) {
    const std::string sys = std::strerror(err);
    if (text.find(sys) == std::string::npos) text += " (" + sys + ")";
  }
  return text;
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
Layout InspectLayout(sqlite3* db, OpenFailure& failure) {
  std::string version;
  std::string objects;
  int rc = QueryText(db, "PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = QueryText(db, "SELECT count(*) FROM sqlite_master", objects);
  if (rc != SQLITE_OK) {
    failure = {IsDamage(rc), Why(db, rc)};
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
    failure = {IsDamage(rc), Why(db, rc)};
    return Layout::Failed;
  }
  std::vector<std::string> columns;
  while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
  }
  sqlite3_finalize(info);
  if (rc != SQLITE_DONE) {
    failure = {IsDamage(rc), Why(db, rc)};
    return Layout::Failed;
  }
  if (columns != std::vector<std::string>{"key", "type", "value"}) {
    failure = {true, "it has another layout (no preference table)"};
    return Layout::Failed;
  }
  return Layout::Ours;
}

// Opens the file as our store and sets it up for writing. On failure the handle is closed and null.
sqlite3* TryOpen(const fs::path& file, OpenFailure& failure) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](OpenFailure f) -> sqlite3* {
    failure = std::move(f);
    sqlite3_close(db);
    return nullptr;
  };
  auto failWith = [&](int code) { return fail({IsDamage(code), Why(db, code)}); };
  if (rc != SQLITE_OK) return failWith(rc);
  sqlite3_extended_result_codes(db, 1);
  // Until the file is known to be ours, closing must not checkpoint: SQLite would then delete
  // the -wal beside a bad file, and with it bytes that belong in the rescued copy.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Another copy of the game may hold the write lock for a moment; wait instead of failing.
  sqlite3_busy_timeout(db, 2000);
  // SQLite falls back to reading a file it may not write; that is not a store we can keep.
  if (sqlite3_db_readonly(db, "main") == 1) return fail({false, "it cannot be written (permission denied)"});

  std::string check;
  rc = QueryText(db, "PRAGMA quick_check", check);
  if (rc != SQLITE_OK) return failWith(rc);
  if (check != "ok") return fail({true, "it is corrupt: " + OneLine(check)});
  const Layout layout = InspectLayout(db, failure);
  if (layout == Layout::Failed) return fail(std::move(failure));

  // Durability: in WAL mode a commit appends its frames to the -wal file with write(2) before
  // sqlite3_step returns, and synchronous=NORMAL only skips the fsync. Once write(2) has returned
  // the data is in the kernel's page cache, which a crash or kill of our process does not touch,
  // and the next open replays the WAL. Only a power cut or kernel crash can lose the last commits,
  // and even then the file stays consistent (the WAL's checksums cut it at the last whole commit).
  std::string mode;
  rc = QueryText(db, "PRAGMA journal_mode = WAL", mode);
  if (rc != SQLITE_OK) return failWith(rc);
  if (mode != "wal") return fail({false, "it cannot be switched to its journal mode (" + mode + ")"});
  rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failWith(rc);

  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (layout == Layout::Empty) {
    rc = sqlite3_exec(db, (std::string("BEGIN IMMEDIATE;") + kCreateSchema + "COMMIT;").c_str(), nullptr,
                      nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const OpenFailure f{false, Why(db, rc)};
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(f);
    }
  }
  return db;
}

// Opens a file we may not write only to read it: first as it is (with its -wal), then, when even
// that needs what we may not do (make a -shm in a read-only folder), the main file alone. Null
// when nothing can be read or it is not our layout. Never writes a byte.
sqlite3* TryOpenForReading(const fs::path& file) {
  for (const char* uri : {"file:%s?mode=ro", "file:%s?immutable=1"}) {
    char* name = sqlite3_mprintf(uri, file.c_str());
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(name, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_free(name);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, 2000);
      OpenFailure ignored;
      if (InspectLayout(db, ignored) == Layout::Ours) return db;
    }
    sqlite3_close(db);
  }
  return nullptr;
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

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
constexpr const char* kMoving = ".moving";

// Moves what is still in place into the folder, companions first, then names the folder.
bool FillAndName(const fs::path& file, const fs::path& staging, const fs::path& target, std::string& error) {
  std::error_code ec;
  auto move = [&](const fs::path& from) {
    if (!Exists(from)) return true;
    fs::rename(from, staging / from.filename(), ec);
    if (ec) error = "could not move " + from.string() + " aside: " + ec.message();
    return !ec;
  };
  for (const char* suffix : kCompanions) {
    if (!move(WithSuffix(file, suffix))) return false;
  }
  if (!move(file)) return false;
  fs::rename(staging, target, ec);
  if (ec) {
    error = "could not name " + target.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool FinishInterruptedMove(const fs::path& file, fs::path& moved, std::string& error) {
  error.clear();
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string prefix = file.filename().string() + ".damaged-";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + std::strlen(kMoving) ||
        name.compare(name.size() - std::strlen(kMoving), std::string::npos, kMoving) != 0) {
      continue;
    }
    const fs::path staging = it->path();
    const fs::path target = folder / name.substr(0, name.size() - std::strlen(kMoving));
    if (!FillAndName(file, staging, target, error)) return false;
    moved = target;
    return true;
  }
  return false;
}

bool MoveDamagedAside(const fs::path& file, fs::path& moved, std::string& error) {
  if (FinishInterruptedMove(file, moved, error)) return true;
  if (!error.empty()) return false;
  const std::string stamp = UtcStamp();
  fs::path target = WithSuffix(file, ".damaged-" + stamp);
  for (int n = 2; Exists(target) || Exists(WithSuffix(target, kMoving)); ++n) {
    target = WithSuffix(file, ".damaged-" + stamp + "-" + std::to_string(n));
  }
  const fs::path staging = WithSuffix(target, kMoving);
  std::error_code ec;
  fs::create_directory(staging, ec);
  if (ec) {
    error = "could not make " + staging.string() + ": " + ec.message();
    return false;
  }
  if (!FillAndName(file, staging, target, error)) return false;
  moved = target;
  return true;
}

namespace {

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
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file));
  const std::string name = "The preference store " + file.string();
  // Nothing can be kept; say why, and play on with what could be read.
  auto unwritable = [&](const std::string& why) {
    store->problem_ = why;
    sqlite3* reader = Exists(file) ? TryOpenForReading(file) : nullptr;
    if (reader != nullptr && store->Attach(reader, false)) {
      out =
          name + " cannot be written (" + why + "); playing on with what it holds, and nothing new is saved";
    } else {
      store->Attach(nullptr, false);
      out = name + " cannot be used (" + why + "); playing on with the defaults, and nothing is saved";
    }
    return std::move(store);
  };

  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return unwritable("cannot create its folder: " + ec.message());
  }
  // A rescue that a kill cut short is finished before anything opens the file.
  fs::path moved;
  std::string moveError;
  const bool finished = FinishInterruptedMove(file, moved, moveError);
  if (!moveError.empty()) return unwritable(moveError);

  OpenFailure failure;
  sqlite3* db = TryOpen(file, failure);
  if (db == nullptr && !failure.damaged) return unwritable(failure.reason);
  if (db == nullptr) {
    if (!MoveDamagedAside(file, moved, moveError)) {
      return unwritable("it is damaged (" + failure.reason + ") and " + moveError);
    }
    OpenFailure again;
    db = TryOpen(file, again);
    if (db == nullptr) {
      out = name + " was damaged (" + failure.reason + "); moved it to " + moved.string() +
            " but could not make a new one: " + again.reason;
      store->problem_ = again.reason;
      store->Attach(nullptr, false);
      return store;
    }
    out = name + " was damaged (" + failure.reason + "); moved it to " + moved.string() +
          " and started with an empty store";
  } else if (finished) {
    out = name + " was damaged; finished moving it to " + moved.string() + " and started with an empty store";
  }
  if (!store->Attach(db, true)) return unwritable(sqlite3_errmsg(db));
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

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file) : file_(std::move(file)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  Detach();
}

void SqlitePreferenceStore::Detach() {
  for (sqlite3_stmt** stmt : {&select_, &upsert_, &delete_, &deleteAll_, &selectAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
  writable_ = false;
}

bool SqlitePreferenceStore::Attach(sqlite3* db, bool writable) {
  Detach();
  db_ = db;
  if (db == nullptr) return true;
  if (!Prepare(db, kSelect, select_) || !Prepare(db, kSelectAll, selectAll_) ||
      (writable && (!Prepare(db, kUpsert, upsert_) || !Prepare(db, kDelete, delete_) ||
                    !Prepare(db, kDeleteAll, deleteAll_)))) {
    Detach();
    return false;
  }
  writable_ = writable;
  return true;
}

bool SqlitePreferenceStore::ReadyToWrite() {
  if (writable_) return true;
  // Permissions may have been mended or space freed since: try again, but never move the file.
  OpenFailure failure;
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    problem_ = "cannot create its folder: " + ec.message();
    return false;
  }
  sqlite3* db = TryOpen(file_, failure);
  if (db == nullptr || !Attach(db, true)) {
    if (db == nullptr) problem_ = failure.damaged ? "it is damaged (" + failure.reason + ")" : failure.reason;
    if (db_ == nullptr && !writable_) {
      // Keep reading what the file holds, as before the try.
      if (sqlite3* reader = Exists(file_) ? TryOpenForReading(file_) : nullptr) Attach(reader, false);
    }
    return false;
  }
  Report("The preference store " + file_.string() + " can be written again");
  return true;
}

bool SqlitePreferenceStore::Finish(int rc, const std::string& what, const std::string& key) {
  if (rc == SQLITE_DONE) {
    problem_.clear();
    return true;
  }
  problem_ = Why(db_, rc);
  return Refused(what, key);
}

bool SqlitePreferenceStore::Refused(const std::string& what, const std::string& key) {
  Report("Could not " + what + (key.empty() ? std::string() : " preference \"" + key + "\"") + ": " +
         problem_);
  return false;
}

void SqlitePreferenceStore::Report(const std::string& line) const {
  if (log_ != nullptr) log_->Write(line);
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
  CountRead();
  if (select_ == nullptr) return std::nullopt;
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

bool SqlitePreferenceStore::WriteInt(const std::string& key, int value) {
  return Upsert(key, value);
}

bool SqlitePreferenceStore::WriteFloat(const std::string& key, float value) {
  return Upsert(key, value);
}

bool SqlitePreferenceStore::WriteString(const std::string& key, const std::string& value) {
  return Upsert(key, value);
}

// Each write is its own autocommit transaction: when step returns, the commit is in the WAL.
bool SqlitePreferenceStore::Upsert(const std::string& key, const Value& value) {
  if (!ReadyToWrite()) return Refused("save", key);
  ResetOnExit reset{upsert_};
  BindKey(upsert_, key);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(upsert_, 2, kIntType);
    sqlite3_bind_int(upsert_, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(upsert_, 2, kFloatType);
    sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
  } else {
    sqlite3_bind_int(upsert_, 2, kStringType);
    BindText(upsert_, 3, std::get<std::string>(value));
  }
  reportedKeys_.erase(key);
  return Changed(Finish(sqlite3_step(upsert_), "save", key), key);
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const {
  CountRead();
  if (select_ == nullptr) return false;
  ResetOnExit reset{select_};
  BindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Report("Could not read preference \"" + key + "\": " + sqlite3_errmsg(db_));
  }
  return rc == SQLITE_ROW;
}

bool SqlitePreferenceStore::DeleteKey(const std::string& key) {
  if (!ReadyToWrite()) return Refused("delete", key);
  ResetOnExit reset{delete_};
  BindKey(delete_, key);
  reportedKeys_.erase(key);
  return Changed(Finish(sqlite3_step(delete_), "delete", key), key);
}

bool SqlitePreferenceStore::DeleteAll() {
  if (!ReadyToWrite()) return Refused("delete the preferences", "");
  ResetOnExit reset{deleteAll_};
  reportedKeys_.clear();
  const bool done = Finish(sqlite3_step(deleteAll_), "delete the preferences", "");
  if (done) CountClear();
  return done;
}

std::map<std::string, PreferenceStore::Value> SqlitePreferenceStore::Snapshot() const {
  CountRead();
  std::map<std::string, Value> out;
  if (selectAll_ == nullptr) return out;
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
