// The local games service: opening (rescuing a damaged file, carrying over the first layout),
// profiles and sign-in, keeping reports, loads, the screens' contents, answering on the main loop.
#include "platform/services/LocalGamesService.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Prepare compares this with the user_version stored in the file. Both schema scripts write that
// number as a literal 2, so all three must change together: with this alone raised to 3, a file
// just created would count as another layout at its next opening.
constexpr int kSchemaVersion = 2;

// Names are unique without regard to case, so "ada" signs in as "Ada". last_used orders the
// sign-ins (the highest is the profile used last); it is NULL for a profile never signed in.
constexpr const char* kCreateSchema =
    "CREATE TABLE profiles(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " created_at INTEGER NOT NULL, last_used INTEGER);"
    "CREATE TABLE achievements(profile INTEGER NOT NULL, id TEXT NOT NULL, progress REAL NOT NULL,"
    " unlocked_at INTEGER, PRIMARY KEY(profile, id));"
    "CREATE TABLE scores(profile INTEGER NOT NULL, board TEXT NOT NULL, score INTEGER NOT NULL,"
    " reported_at INTEGER NOT NULL);"
    "CREATE INDEX scores_by_board ON scores(board, profile, score);"
    "PRAGMA user_version = 2;";

// The first layout had no profiles: its records go to one profile, "Player", which nobody has
// signed in with yet, so a silent sign-in still asks the player first.
constexpr const char* kCarryOverFirstLayout =
    "BEGIN;"
    "ALTER TABLE achievements RENAME TO achievements_v1;"
    "ALTER TABLE scores RENAME TO scores_v1;"
    "DROP INDEX IF EXISTS scores_by_board;"
    "CREATE TABLE profiles(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " created_at INTEGER NOT NULL, last_used INTEGER);"
    "CREATE TABLE achievements(profile INTEGER NOT NULL, id TEXT NOT NULL, progress REAL NOT NULL,"
    " unlocked_at INTEGER, PRIMARY KEY(profile, id));"
    "CREATE TABLE scores(profile INTEGER NOT NULL, board TEXT NOT NULL, score INTEGER NOT NULL,"
    " reported_at INTEGER NOT NULL);"
    "CREATE INDEX scores_by_board ON scores(board, profile, score);"
    "INSERT INTO profiles(id, name, created_at, last_used) SELECT 1, 'Player', strftime('%s','now'), NULL"
    " WHERE EXISTS(SELECT 1 FROM achievements_v1) OR EXISTS(SELECT 1 FROM scores_v1);"
    "INSERT INTO achievements(profile, id, progress, unlocked_at)"
    " SELECT 1, id, progress, unlocked_at FROM achievements_v1;"
    "INSERT INTO scores(profile, board, score, reported_at) SELECT 1, board, score, reported_at FROM "
    "scores_v1;"
    "DROP TABLE achievements_v1;"
    "DROP TABLE scores_v1;"
    "PRAGMA user_version = 2;"
    "COMMIT;";

// Progress only ever rises: reporting an unlocked achievement again changes nothing.
constexpr const char* kUpsertProgress =
    "INSERT INTO achievements(profile, id, progress, unlocked_at)"
    " VALUES(?1, ?2, ?3, CASE WHEN ?3 >= 100 THEN ?4 END)"
    " ON CONFLICT(profile, id) DO UPDATE SET progress = max(progress, excluded.progress),"
    " unlocked_at = coalesce(unlocked_at, excluded.unlocked_at)";
// Each report adds a row and none is replaced, so a board keeps a player's whole run of scores and
// the best is worked out when read.
constexpr const char* kInsertScore =
    "INSERT INTO scores(profile, board, score, reported_at) VALUES(?1, ?2, ?3, ?4)";
// Each profile's best on a board, best first; a tie goes to the one that got there first.
constexpr const char* kBoardBests =
    "SELECT s.profile, s.best, p.name FROM"
    " (SELECT profile, max(score) AS best, min(rowid) AS first FROM scores WHERE board = ?1 GROUP BY "
    "profile) s"
    " JOIN profiles p ON p.id = s.profile ORDER BY s.best DESC, s.first ASC";

// Wall-clock time, which can be set back. That is harmless for the stored dates, but the order of
// sign-ins rests on the last_used counter instead.
std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Gives the first column of the first row. Both a row and a finished query without one set rc to
// SQLITE_OK, so callers test a single value; an empty string with SQLITE_OK means no row or a
// NULL.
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
  // The column text belongs to the statement and dies here, which is why it was copied into out
  // first.
  sqlite3_finalize(stmt);
  return out;
}

// Preparing a query makes SQLite look up its tables and columns without running it, so a missing
// one shows up as an error here and no data is read.
bool Compiles(sqlite3* db, const char* sql) {
  sqlite3_stmt* probe = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
  sqlite3_finalize(probe);
  return rc == SQLITE_OK;
}

bool Exec(sqlite3* db, const char* sql, std::string& why) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return true;
  // The message is copied before it is freed; when SQLite gave none, the general text for the code
  // stands in.
  why = err != nullptr ? err : sqlite3_errstr(rc);
  sqlite3_free(err);
  // A failing statement stops the script. In the carry-over that leaves its BEGIN open, so this
  // undoes the half-done move and the first layout stays as it was. With no transaction open the
  // ROLLBACK merely returns an error, which is ignored.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// The two failures lead to different ends in Open: a Damaged file is moved aside and a new one
// started, an Unusable one is left where it is and the records go to memory.
enum class Check { Ready, Damaged, Unusable };

// Makes the schema in an empty file, carries a file of the first layout over, or checks that a
// used one is ours and sound.
Check Prepare(sqlite3* db, std::string& why, bool& carriedOver) {
  int rc = SQLITE_OK;
  // SQLite reads the file lazily, so something that is not a database usually opens without
  // complaint and is first noticed by this query.
  std::string version = Text(db, "PRAGMA user_version", rc);
  std::string objects = rc == SQLITE_OK ? Text(db, "SELECT count(*) FROM sqlite_master", rc) : "";
  if (rc != SQLITE_OK) {
    why = sqlite3_errstr(rc);
    // The low byte of an extended result code is its primary code: 267, a kind of corruption,
    // gives 267 & 0xff = 11, which is SQLITE_CORRUPT. Other failures, such as a locked file, say
    // nothing against the contents, so the file is not moved.
    int primary = rc & 0xff;
    return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? Check::Damaged : Check::Unusable;
  }
  // Version 0 alone does not prove the file new, since it is SQLite's default. A file with version
  // 0 and tables of its own falls through to the next test and is refused.
  if (version == "0" && objects == "0") return Exec(db, kCreateSchema, why) ? Check::Ready : Check::Unusable;
  if (version != "1" && version != std::to_string(kSchemaVersion)) {
    why = "it has another layout (version " + version + ")";
    return Check::Damaged;
  }
  std::string health = Text(db, "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK || health != "ok") {
    why = rc != SQLITE_OK ? sqlite3_errstr(rc) : "its integrity check failed";
    return Check::Damaged;
  }
  if (version == "1") {
    // The carry-over script reads exactly these columns. Testing them first makes a file without
    // them Damaged, to be set aside, where a failing script would make it Unusable.
    if (!Compiles(db, "SELECT id, progress, unlocked_at FROM achievements LIMIT 0") ||
        !Compiles(db, "SELECT board, score, reported_at FROM scores LIMIT 0")) {
      why = "it has another layout";
      return Check::Damaged;
    }
    if (!Exec(db, kCarryOverFirstLayout, why)) return Check::Unusable;
    // Set only after the script has committed, so Open reports the new owner of the records only
    // when they have really moved.
    carriedOver = true;
    return Check::Ready;
  }
  // Every table with the columns we use.
  if (!Compiles(db, "SELECT id, name, created_at, last_used FROM profiles LIMIT 0") ||
      !Compiles(db, "SELECT profile, id, progress, unlocked_at FROM achievements LIMIT 0") ||
      !Compiles(db, "SELECT profile, board, score, reported_at FROM scores LIMIT 0")) {
    why = "it has another layout";
    return Check::Damaged;
  }
  return Check::Ready;
}

// Returns a connection only when check ends as Ready. Otherwise the connection is closed, the
// result is null, and check and why tell the caller what to do and what to log.
sqlite3* OpenFile(const fs::path& file, std::string& why, Check& check, bool& carriedOver) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = sqlite3_errstr(rc);
    // SQLite usually hands out a connection even when opening fails, and it has to be closed all
    // the same; closing null does nothing.
    sqlite3_close(db);
    check = Check::Unusable;
    return nullptr;
  }
  // Set before Prepare so that its queries already wait up to 200 ms for another connection's lock
  // before failing as busy.
  sqlite3_busy_timeout(db, 200);
  check = Prepare(db, why, carriedOver);
  if (check != Check::Ready) {
    sqlite3_close(db);
    return nullptr;
  }
  // This comes after Prepare because WAL mode is recorded in the file itself, and a file that was
  // turned down should not be altered. The result is ignored: if the switch fails, the connection
  // goes on with the journal mode it had.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
  return db;
}

// The database belongs to this one connection and vanishes when it closes. The result may be null;
// Statement copes with that by failing each query.
sqlite3* OpenMemory() {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
  return db;
}

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A null connection becomes an ordinary error code, so the service's queries need no check of
    // db_: they find no rows and their writes report failure.
    rc_ = db == nullptr ? SQLITE_CANTOPEN : sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalise the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return rc_ == SQLITE_OK; }
  int Code() const { return rc_; }
  // Parameters count from 1, as in ?1, while the result columns read below count from 0. After a
  // failed prepare a Bind does nothing, so calls can be chained and the error is looked at once,
  // after Step or Run.
  Statement& Bind(int i, std::int64_t v) {
    if (Ok()) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, double v) {
    if (Ok()) sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be a temporary that is
    // gone before Step.
    if (Ok()) sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row.
  bool Step() {
    if (!Ok()) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Only a real error is kept, and it makes later steps return false at once. False from Step
    // therefore means either no more rows or a failure; Ok tells the two apart.
    if (rc != SQLITE_DONE) rc_ = rc;
    return false;
  }
  // Runs a statement without rows; false when it failed.
  bool Run() {
    Step();
    return Ok();
  }
  std::int64_t Int(int c) const { return sqlite3_column_int64(stmt_, c); }
  double Real(int c) const { return sqlite3_column_double(stmt_, c); }
  // Needed because Int reads a NULL as 0, which for unlocked_at would pass as a real time.
  bool Null(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  // Copies the text, since SQLite's pointer holds only until the next step or the finalising. NULL
  // becomes an empty string.
  std::string String(int c) const {
    const unsigned char* t = sqlite3_column_text(stmt_, c);
    return t != nullptr ? reinterpret_cast<const char*>(t) : "";
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// The number of characters of valid UTF-8 with no control characters, or -1.
long CountPrintable(const std::string& s) {
  long count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes follow the
    // pattern. A stray continuation byte such as 0x80 matches no case, gets 0 and is refused
    // below.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The second test catches a character cut off at the end of the string, and keeps the loop
    // below from reading past it.
    if (len == 0 || i + len > s.size()) return -1;
    for (std::size_t k = 1; k < len; ++k) {
      // Each following byte must begin with the bits 10. In C3 A9, A9 >> 6 is 2, so the pair
      // passes and counts as one character.
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return -1;
    }
    if (len == 1 && (c < 0x20 || c == 0x7F)) return -1;
    i += len;
    ++count;
  }
  return count;
}

}  // namespace

// LoadUsers builds the same text in SQL to find the profile again, so the prefix must stay the
// same in both places. Profile 3 is "local-3".
std::string LocalUserId(std::int64_t profile) {
  return "local-" + std::to_string(profile);
}

// Ends with a service in every case: on the file, on a fresh file after a rescue, or in memory
// with a log line saying why.
std::unique_ptr<LocalGamesService> LocalGamesService::Open(const fs::path& file, Log* log) {
  auto say = [log](const std::string& line) {
    if (log != nullptr) log->Write(line);
  };
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::string why;
  Check check = Check::Unusable;
  bool carriedOver = false;
  // When the folder could not be made, the file is not tried at all. check then keeps its starting
  // value Unusable, so the rescue below is skipped too.
  sqlite3* db = ec ? nullptr : OpenFile(file, why, check, carriedOver);
  if (ec) why = ec.message();
  if (db == nullptr && check == Check::Damaged) {
    // The preference store's rescue: a folder of its own with a name no earlier rescue has, the
    // -wal moved with the file, safe against a kill at any moment.
    fs::path aside;
    std::string moveError;
    if (MoveDamagedAside(file, aside, moveError)) {
      const std::string line = "games service: " + file.string() + " could not be read (" + why +
                               "); moved it to " + aside.string() + " and started a new one";
      say(line);
      std::fprintf(stderr, "sparkbot: %s\n", line.c_str());
      // The damaged file has left this path, so the second attempt makes a new one there. It also
      // sets check and why again; if it fails as well, the in-memory service below gives the newer
      // reason.
      db = OpenFile(file, why, check, carriedOver);
    } else {
      why += "; and it could not be moved aside: " + moveError;
    }
  }
  if (carriedOver)
    say("games service: " + file.string() +
        " had no profiles; its records now belong to the profile \"Player\"");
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
  // SQLite refuses to close a connection with live statements. Here each Statement is a local of
  // the method that runs it, so none outlives its call.
  sqlite3_close(db_);
}

void LocalGamesService::Define(std::vector<AchievementDefinition> achievements,
                               std::vector<BoardDefinition> boards) {
  // Replaces the whole list, so a pointer obtained from Definition before this call must not be
  // used after it.
  achievements_ = std::move(achievements);
  boards_ = std::move(boards);
}

void LocalGamesService::Report(const std::string& line) const {
  if (log_ != nullptr) log_->Write(line);
}

// Handlers are queued here rather than called, so a caller never sees its handler run inside its
// own request; DeliverCompletions runs them.
void LocalGamesService::Later(std::function<void()> answer) {
  pending_.push_back(std::move(answer));
}

void LocalGamesService::Answer(Completion done, bool success) {
  if (done) Later([done = std::move(done), success] { done(success); });
}

// An empty result means the name is refused. Spaces and tabs are cut from the ends only, so "  Ada
// " gives "Ada" and "Ada B" stays whole. The length limit counts characters, not bytes, so
// accented letters cost no more than plain ones.
std::string LocalGamesService::CleanName(const std::string& typed) {
  const auto first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = typed.find_last_not_of(" \t");
  std::string name = typed.substr(first, last - first + 1);
  const long n = CountPrintable(name);
  if (n <= 0 || static_cast<std::size_t>(n) > kNameLength) return "";
  return name;
}

std::optional<std::int64_t> LocalGamesService::LastProfile() const {
  Statement q(db_, "SELECT id FROM profiles WHERE last_used IS NOT NULL ORDER BY last_used DESC LIMIT 1");
  if (q.Step()) return q.Int(0);
  return std::nullopt;
}

std::string LocalGamesService::NameOf(std::int64_t profile) const {
  Statement q(db_, "SELECT name FROM profiles WHERE id = ?1");
  q.Bind(1, profile);
  return q.Step() ? q.String(0) : std::string();
}

// Signs in to an existing profile or makes a new one. The insert does nothing when the name is
// taken, and the update finds the row either way, without regard to case: typing "ada" returns the
// id of "Ada" and keeps that spelling. last_used becomes the highest value plus one, so after 4 it
// is 5.
bool LocalGamesService::SignInAs(const std::string& name) {
  Statement add(db_, "INSERT INTO profiles(name, created_at) VALUES(?1, ?2) ON CONFLICT(name) DO NOTHING");
  add.Bind(1, name).Bind(2, NowSeconds());
  Statement use(db_,
                "UPDATE profiles SET last_used = (SELECT coalesce(max(last_used), 0) + 1 FROM profiles)"
                " WHERE name = ?1 RETURNING id");
  // The name is bound to the update only once the insert has worked. If either fails, profile_ is
  // left alone and whoever was signed in stays so.
  if (add.Run()) use.Bind(1, name);
  if (!add.Ok() || !use.Step()) {
    Report("games service: could not keep the profile \"" + name +
           "\": " + sqlite3_errstr(add.Ok() ? use.Code() : add.Code()));
    return false;
  }
  profile_ = use.Int(0);
  Report("games service: signed in as \"" + NameOf(*profile_) + "\"");
  return true;
}

void LocalGamesService::Activate() {
  activated_ = true;
}

// Picks the profile with the highest last_used, which needs no update as it is already the latest.
// The player is signed in during this call, though the handler hears of it later; when the answer
// is not Success, profile_ is unchanged.
void LocalGamesService::SignInSilently(SignInHandler done) {
  SignInStatus status = SignInStatus::Canceled;
  if (!activated_) {
    Report("games service: sign-in before the service was activated");
    status = SignInStatus::InternalError;
  } else if (auto last = LastProfile()) {
    profile_ = *last;
    status = SignInStatus::Success;
    Report("games service: signed in as \"" + NameOf(*last) + "\"");
  } else {
    Report("games service: no profile used before; the silent sign-in is cancelled");
  }
  if (done) Later([done = std::move(done), status] { done(status); });
}

void LocalGamesService::SignInInteractively(SignInHandler done) {
  auto answer = [this](SignInHandler d, SignInStatus status) {
    if (d) Later([d = std::move(d), status] { d(status); });
  };
  if (!activated_) {
    Report("games service: sign-in before the service was activated");
    return answer(std::move(done), SignInStatus::InternalError);
  }
  // One dialog at a time. The second request is turned down at once, and the first keeps its
  // dialog and its handler.
  if (dialogOpen_) {
    Report("games service: a sign-in is already being asked for");
    return answer(std::move(done), SignInStatus::InternalError);
  }
  if (screens_ == nullptr) {
    Report("games service: no sign-in dialog in this build");
    return answer(std::move(done), SignInStatus::Canceled);
  }
  // Set before the dialog is shown, because the dialog may answer inside that call. Set
  // afterwards, the flag would stay true for good and every later sign-in would be refused.
  dialogOpen_ = true;
  // The dialog may answer at once (tests) or frames later; either way the handler runs at a delivery.
  screens_->ShowSignIn(
      Profiles(), [this, answer, done = std::move(done)](std::optional<std::string> typed) mutable {
        // Cleared before the answer is looked at, so after a cancelled or refused name the player
        // can be asked again.
        dialogOpen_ = false;
        if (!typed) {
          Report("games service: the sign-in was cancelled");
          return answer(std::move(done), SignInStatus::Canceled);
        }
        const std::string name = CleanName(*typed);
        if (name.empty()) {
          Report("games service: \"" + *typed + "\" cannot be a profile name");
          return answer(std::move(done), SignInStatus::InternalError);
        }
        // The profile is changed now; only the handler waits for the next delivery.
        answer(std::move(done), SignInAs(name) ? SignInStatus::Success : SignInStatus::InternalError);
      });
}

void LocalGamesService::ShowAchievementsUI() {
  if (!profile_) {
    Report("games service: the achievements screen needs a signed-in player");
    return;
  }
  if (screens_ != nullptr) screens_->ShowAchievements(NameOf(*profile_), AchievementViews());
}

void LocalGamesService::ShowLeaderboardUI() {
  if (!profile_) {
    Report("games service: the leaderboards screen needs a signed-in player");
    return;
  }
  std::vector<BoardView> views;
  for (const BoardDefinition& b : boards_) views.push_back(Board(b));
  if (screens_ != nullptr) screens_->ShowLeaderboards(NameOf(*profile_), views);
}

const AchievementDefinition* LocalGamesService::Definition(const std::string& id) const {
  for (const AchievementDefinition& d : achievements_) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// Checks the input, then the player, then stores, and queues an answer on each path when a handler
// was given. An id without a definition is accepted and kept too.
void LocalGamesService::ReportProgress(const std::string& achievementId, double progress, Completion done) {
  // NaN has to be stopped here, since the clamp below would let it through.
  if (achievementId.empty() || !std::isfinite(progress)) {
    Report("games service: refused a progress report with " +
           std::string(achievementId.empty() ? "no achievement id" : "a progress that is not a number"));
    return Answer(std::move(done), false);
  }
  // Nobody to give it to: a signed-out report fails, as it does at a remote service.
  if (!profile_) return Answer(std::move(done), false);
  progress = std::clamp(progress, 0.0, 100.0);
  // Must be read before the write. Going from 40 to 100 gives false here and brings the notice;
  // reporting 100 again gives true and brings none. Read afterwards, it would be true at the very
  // moment of unlocking.
  const bool wasUnlocked = Progress(achievementId).value_or(0.0) >= 100.0;
  // A lower report is no failure: with 60 stored, reporting 40 leaves 60 and still answers true.
  // The unlock time is set at the first report of 100 and kept from then on.
  Statement up(db_, kUpsertProgress);
  up.Bind(1, *profile_).Bind(2, achievementId).Bind(3, progress).Bind(4, NowSeconds());
  const bool ok = up.Run();
  if (!ok)
    Report("games service: could not keep the progress of " + achievementId + ": " +
           sqlite3_errstr(up.Code()));
  if (ok && !wasUnlocked && progress >= 100.0 && screens_ != nullptr) {
    AchievementView view;
    if (const AchievementDefinition* d = Definition(achievementId)) view.definition = *d;
    // For an achievement that was never defined, the id itself fills the first two fields, so the
    // notice has something to show.
    if (view.definition.id.empty()) view.definition = {achievementId, achievementId, "", false};
    view.progress = 100.0;
    view.unlockedAt = NowSeconds();
    // The notice comes with the answer, as a remote service's would.
    Later([this, view] {
      // Tested again because this runs at a later delivery, when the screens may no longer be set.
      if (screens_ != nullptr) screens_->ShowUnlocked(view);
    });
  }
  // Queued after the notice, so the screen shows the unlocking before the caller's handler runs.
  Answer(std::move(done), ok);
}

void LocalGamesService::ReportScore(std::int64_t score, const std::string& boardId, Completion done) {
  if (boardId.empty()) {
    Report("games service: refused a score report with no board id");
    return Answer(std::move(done), false);
  }
  if (!profile_) return Answer(std::move(done), false);
  Statement add(db_, kInsertScore);
  add.Bind(1, *profile_).Bind(2, boardId).Bind(3, score).Bind(4, NowSeconds());
  const bool ok = add.Run();
  if (!ok) Report("games service: could not keep a score for " + boardId + ": " + sqlite3_errstr(add.Code()));
  Answer(std::move(done), ok);
}

void LocalGamesService::LoadScores(const ScoreLoad& load, ScoresHandler done) {
  LeaderboardScores out;
  out.boardId = load.boardId;
  // Without a player, a board id or a positive row count, the answer is an empty list carrying the
  // board id. The test also keeps a negative count out of the unsigned cast below.
  if (profile_ && !load.boardId.empty() && load.rowCount > 0) {
    std::vector<ScoreEntry> ranked;
    Statement q(db_, kBoardBests);
    q.Bind(1, load.boardId);
    while (q.Step()) {
      // The rank is the place in the sorted list, counted from 1, so two equal scores get ranks in
      // succession and not a shared one.
      ranked.push_back({q.Int(1), LocalUserId(q.Int(0)), static_cast<int>(ranked.size()) + 1});
      if (q.Int(0) == *profile_) out.playerScore = ranked.back();
    }
    std::size_t first = 0;
    const auto rows = static_cast<std::size_t>(load.rowCount);
    if (load.start == LeaderboardStart::PlayerCentered) {
      const auto own = out.playerScore ? static_cast<std::size_t>(out.playerScore->rank - 1) : ranked.size();
      // Puts the player in the middle. With 5 rows and rank 8, own is 7 and first is 5, giving
      // ranks 6 to 10. With rank 2, own is 1, less than 2, so the list starts at the top; the test
      // avoids an unsigned wrap below zero. Near the bottom of the board fewer rows come back.
      first = own >= rows / 2 ? own - rows / 2 : 0;
      // A player with no score has no centre, so the start is put past the end and no rows are
      // returned.
      if (!out.playerScore) first = ranked.size();
    }
    for (std::size_t i = first; i < ranked.size() && out.scores.size() < rows; ++i)
      out.scores.push_back(ranked[i]);
  }
  if (done) Later([done = std::move(done), out = std::move(out)] { done(out); });
}

void LocalGamesService::LoadUsers(const std::vector<std::string>& userIds, ProfilesHandler done) {
  std::vector<UserProfile> out;
  for (const std::string& id : userIds) {
    // Ids that match no profile are left out, so the answer can be shorter than the request.
    // Callers must match by the id in each entry, not by position.
    Statement q(db_, "SELECT name FROM profiles WHERE 'local-' || id = ?1");
    q.Bind(1, id);
    if (q.Step()) out.push_back({id, q.String(0)});
  }
  if (done) Later([done = std::move(done), out = std::move(out)] { done(out); });
}

void LocalGamesService::DeliverCompletions() {
  if (pending_.empty()) return;
  // Requests made by an answer are answered at the next call, as a remote reply would be.
  delivering_.clear();
  // The swap leaves pending_ empty for handlers that make new requests. Adding to the list being
  // walked could move its storage and break the loop.
  delivering_.swap(pending_);
  for (auto& answer : delivering_) answer();
  // Drops the handlers at once, so whatever they captured is not held until the next delivery.
  delivering_.clear();
}

std::optional<std::string> LocalGamesService::Player() const {
  if (!profile_) return std::nullopt;
  return NameOf(*profile_);
}

std::vector<std::string> LocalGamesService::Profiles() const {
  std::vector<std::string> out;
  // "last_used IS NULL" is 0 for profiles that have signed in and 1 for the others, so used names
  // come first, the latest at the top, and the rest follow by name.
  Statement q(db_,
              "SELECT name FROM profiles ORDER BY last_used IS NULL, last_used DESC, name COLLATE NOCASE");
  while (q.Step()) out.push_back(q.String(0));
  return out;
}

// No value covers a signed-out player, an achievement without a record and a failed query alike;
// ReportProgress counts all of these as 0.
std::optional<double> LocalGamesService::Progress(const std::string& achievementId) const {
  if (!profile_) return std::nullopt;
  Statement q(db_, "SELECT progress FROM achievements WHERE profile = ?1 AND id = ?2");
  q.Bind(1, *profile_).Bind(2, achievementId);
  if (q.Step()) return q.Real(0);
  return std::nullopt;
}

std::map<std::string, double> LocalGamesService::Achievements() const {
  std::map<std::string, double> out;
  if (!profile_) return out;
  Statement q(db_, "SELECT id, progress FROM achievements WHERE profile = ?1");
  q.Bind(1, *profile_);
  while (q.Step()) out[q.String(0)] = q.Real(1);
  return out;
}

std::optional<std::int64_t> LocalGamesService::BestScore(const std::string& boardId) const {
  std::vector<std::int64_t> all = Scores(boardId);
  if (all.empty()) return std::nullopt;
  return *std::max_element(all.begin(), all.end());
}

std::vector<std::int64_t> LocalGamesService::Scores(const std::string& boardId) const {
  std::vector<std::int64_t> out;
  if (!profile_) return out;
  Statement q(db_, "SELECT score FROM scores WHERE profile = ?1 AND board = ?2 ORDER BY rowid");
  q.Bind(1, *profile_).Bind(2, boardId);
  while (q.Step()) out.push_back(q.Int(0));
  return out;
}

// Goes by the definitions and in their order, so progress kept under an undefined id does not
// appear. When nobody is signed in, each view keeps its starting values.
std::vector<AchievementView> LocalGamesService::AchievementViews() const {
  std::vector<AchievementView> out;
  for (const AchievementDefinition& d : achievements_) {
    AchievementView v{d};
    if (profile_) {
      Statement q(db_, "SELECT progress, unlocked_at FROM achievements WHERE profile = ?1 AND id = ?2");
      q.Bind(1, *profile_).Bind(2, d.id);
      if (q.Step()) {
        v.progress = q.Real(0);
        if (!q.Null(1)) v.unlockedAt = q.Int(1);
      }
    }
    out.push_back(std::move(v));
  }
  return out;
}

// Reads the board to its end although only the first kBoardRows rows are kept, because the
// player's own entry may stand lower and still needs its true rank.
BoardView LocalGamesService::Board(const BoardDefinition& board) const {
  BoardView view{board};
  Statement q(db_, kBoardBests);
  q.Bind(1, board.id);
  int rank = 0;
  while (q.Step()) {
    BoardRow row{++rank, q.String(2), q.Int(1)};
    // Copied here before the next line moves row away; the other way round, the entry could lose
    // its name.
    if (profile_ && q.Int(0) == *profile_) view.ownEntry = row;
    if (static_cast<int>(view.top.size()) < kBoardRows) view.top.push_back(std::move(row));
  }
  return view;
}

nlohmann::json LocalGamesService::State() const {
  nlohmann::json j;
  j["activated"] = activated_;
  j["player"] = profile_ ? nlohmann::json(NameOf(*profile_)) : nlohmann::json(nullptr);
  j["profiles"] = Profiles();
  j["inMemory"] = inMemory_;
  // Made an array and an object outright, since a plain json value is null and would be written as
  // null when there is nothing to list.
  nlohmann::json unlocked = nlohmann::json::array();
  nlohmann::json progress = nlohmann::json::object();
  for (const auto& [id, p] : Achievements()) {
    progress[id] = p;
    if (p >= 100.0) unlocked.push_back(id);
  }
  j["achievements"] = progress;
  j["unlocked"] = unlocked;
  nlohmann::json boards = nlohmann::json::object();
  if (profile_) {
    Statement q(db_, "SELECT DISTINCT board FROM scores WHERE profile = ?1 ORDER BY board");
    q.Bind(1, *profile_);
    while (q.Step()) boards[q.String(0)] = Scores(q.String(0));
  }
  j["scores"] = boards;
  return j;
}

// An empty path chooses the in-memory service. The one object is registered twice, as the
// GamesService that game code asks for and under its own type for its extra methods.
std::shared_ptr<LocalGamesService> InstallLocalGamesService(Engine& engine, const fs::path& file) {
  std::shared_ptr<LocalGamesService> service =
      file.empty() ? LocalGamesService::InMemory(&engine.log) : LocalGamesService::Open(file, &engine.log);
  engine.SetService<GamesService>(service);
  engine.SetService<LocalGamesService>(service);
  // This hands over a bare pointer, which does not keep the service alive by itself; the shared
  // pointers do that.
  engine.AddSystem(service.get());
  return service;
}

}  // namespace platform
