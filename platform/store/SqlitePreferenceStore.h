// The preference store the game keeps between launches: one SQLite file in WAL mode, one row
// per key with its type. A write that has returned is on its way to disk and survives a crash
// of the process; a damaged file is moved aside and the game starts with an empty store.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/store/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Log;

// Used from the main loop only, like every engine service: the connection has no SQLite mutexes.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Opens (or creates, with its parent folders) the store at `file`. A file that is not a
  // database, is corrupt, has another layout or cannot be read is renamed to
  // "<name>.damaged-<UTC timestamp>" (with its -wal and -shm files) and an empty store is made
  // in its place; `*notice` then holds one line naming the moved file, for stderr and the log.
  // Returns nullptr, with the reason in `*notice`, when no store can be opened at all (the
  // folder cannot be made, the file is locked by another process, the disk is full...).
  // `notice` may be null; it is cleared when there is nothing to tell.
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

  int ReadInt(const std::string& key, int defaultValue = 0) const override;
  void WriteInt(const std::string& key, int value) override;
  float ReadFloat(const std::string& key, float defaultValue = 0.0f) const override;
  void WriteFloat(const std::string& key, float value) override;
  std::string ReadString(const std::string& key, const std::string& defaultValue = "") const override;
  void WriteString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::map<std::string, Value> Snapshot() const override;

 private:
  SqlitePreferenceStore(std::filesystem::path file, sqlite3* db);

  // The stored value of a key, or nothing when it is absent or its row cannot be read.
  std::optional<Value> Find(const std::string& key) const;
  std::optional<Value> Decode(sqlite3_stmt* row, int typeColumn, const std::string& key) const;
  void ReportWriteFailure(const std::string& what, const std::string& key);
  void Report(const std::string& line) const;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* selectAll_ = nullptr;
  Log* log_ = nullptr;
  // Keys whose unreadable rows have been logged already, so a value read every frame
  // logs once, not sixty times a second.
  mutable std::set<std::string> reportedKeys_;
};

}  // namespace platform
