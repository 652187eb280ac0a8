// The preference store the game keeps between launches: one SQLite file in WAL mode, one row
// per key with its type. A write that has returned true is on its way to disk and survives a
// crash of the process; a damaged file is moved aside and the game starts with an empty store; a
// file that is fine but cannot be written (or read) stays where it is.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/core/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Log;

// Used from the main loop only, like every engine service: the connection has no SQLite mutexes.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Opens (or creates, with its parent folders) the store at `file`. Never null.
  //
  // A damaged file (not a database, corrupt, another layout) is moved with its -wal and -shm
  // files into a new folder "<name>.damaged-<UTC timestamp>[-n]" beside it (see MoveDamagedAside)
  // and an empty store is made in its place.
  //
  // A file that is fine but cannot be opened for writing (permissions, a read-only folder, a lock
  // held too long, a full disk, a -wal that is not a file) is left alone: the store reads what it
  // can (read-only, or nothing at all), every write returns false with WriteProblem() saying why,
  // and each later write first tries again to open the file for writing.
  //
  // `*notice` then holds one line for stderr and the log naming the file and what happened; it is
  // cleared when there is nothing to tell. `notice` may be null.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file, std::string* notice);

  // Where the store lives: dataDir/prefs.sqlite when a data folder is given, else
  // $XDG_DATA_HOME/sparkbot/prefs.sqlite, else $HOME/.local/share/sparkbot/prefs.sqlite.
  static std::filesystem::path DefaultPath(const std::optional<std::filesystem::path>& dataDir);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  // Failed writes and stored rows that make no sense are reported here (none until set).
  void SetLog(Log* log) { log_ = log; }
  const std::filesystem::path& File() const { return file_; }
  std::string Location() const override { return file_.parent_path().string(); }
  // Whether the file is open for writing now (a failed write may still fail for want of space).
  bool Writable() const { return writable_; }

  int ReadInt(const std::string& key, int defaultValue = 0) const override;
  bool WriteInt(const std::string& key, int value) override;
  float ReadFloat(const std::string& key, float defaultValue = 0.0f) const override;
  bool WriteFloat(const std::string& key, float value) override;
  std::string ReadString(const std::string& key, const std::string& defaultValue = "") const override;
  bool WriteString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;
  const std::string& WriteProblem() const override { return problem_; }
  std::map<std::string, Value> Snapshot() const override;

 private:
  explicit SqlitePreferenceStore(std::filesystem::path file);

  // Takes a connection (or none) and prepares its statements; false when they cannot be made.
  bool Attach(sqlite3* db, bool writable);
  void Detach();
  // Before a write: a store that is not open for writing tries to be, once per write.
  bool ReadyToWrite();
  // The one write of a value of any kind, with its kind beside it.
  bool Upsert(const std::string& key, const Value& value);
  // After a write's step: true when it was done; otherwise notes and logs why.
  bool Finish(int rc, const std::string& what, const std::string& key);
  // Logs a write that could not be done, with problem_; returns false.
  bool Refused(const std::string& what, const std::string& key);
  // Passes a write's or delete's result on, counting the change of `key` when it was stored.
  bool Changed(bool stored, const std::string& key) {
    if (stored) CountChange(key);
    return stored;
  }

  // The stored value of a key, or nothing when it is absent or its row cannot be read.
  std::optional<Value> Find(const std::string& key) const;
  std::optional<Value> Decode(sqlite3_stmt* row, int typeColumn, const std::string& key) const;
  void Report(const std::string& line) const;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* selectAll_ = nullptr;
  Log* log_ = nullptr;
  bool writable_ = false;
  std::string problem_;
  // Keys whose unreadable rows have been logged already, so a value read every frame
  // logs once, not sixty times a second.
  mutable std::set<std::string> reportedKeys_;
};

// Moves a damaged SQLite file and its -wal, -shm and -journal files out of the way, whole and
// safely against a kill at any moment, into a new folder "<name>.damaged-<UTC timestamp>[-n]"
// beside it. The folder is made as "<that>.moving", the companions go in first and the file last,
// and one rename gives the folder its name. Until then the -wal never sits beside a file it does
// not belong to; a move cut short is finished by FinishInterruptedMove before the file is opened
// again. Returns false with `error` when the file could not be moved; `moved` names the folder.
bool MoveDamagedAside(const std::filesystem::path& file, std::filesystem::path& moved, std::string& error);

// Finishes a move aside of `file` that a kill cut short: what is still in place joins the folder,
// which then gets its name. Returns true when there was one (named in `moved`); false with an
// empty `error` when there was none, with `error` set when it could not be finished.
bool FinishInterruptedMove(const std::filesystem::path& file, std::filesystem::path& moved,
                           std::string& error);

}  // namespace platform
