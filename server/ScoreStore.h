// Where the table's entries live. One entry per name, holding its best score; among equal scores
// the entry that reached its score first ranks first. Every call may come from any request thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scores {

struct Entry {
  std::string name;
  long long score = 0;
  bool operator==(const Entry&) const = default;
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // Keeps the higher of the stored and the given score for the name; an equal score keeps the
  // older entry's place. False with `error` set when the store failed.
  virtual bool Add(const std::string& name, long long score, std::string& error) = 0;
  // The best `limit` entries, best first.
  virtual bool Top(int limit, std::vector<Entry>& out, std::string& error) = 0;
  // A number that changes whenever the table may have changed, through this store or another
  // process sharing it; a list reply built after reading it stays right until it changes. Only
  // numbers read on the same thread may be compared (each thread may read through a connection
  // of its own).
  virtual bool Version(std::uint64_t& version, std::string& error) = 0;

  // Rate limits kept in the store itself, so that every server sharing it gives a client one
  // limit between them: takes a token from the bucket `key` (refilled at `rate` a second up to
  // `burst`). A store that keeps none answers NotShared and the server counts in its own memory.
  enum class Token { Taken, Refused, Failed, NotShared };
  virtual Token TakeToken(const std::string& key, double rate, double burst, std::string& error) {
    (void)key, (void)rate, (void)burst, (void)error;
    return Token::NotShared;
  }
  // Drops buckets untouched for `seconds` (full again, so the same as none).
  virtual void PruneTokens(double seconds) { (void)seconds; }
};

// Opens (creating when missing) a SQLite store in WAL mode, synced in full at each commit.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, std::string& error);

// Connects to PostgreSQL with a libpq connection string, creating the table when missing. Several
// servers may share one database; adds are single atomic statements.
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& conninfo, int connections,
                                              std::string& error);

}  // namespace scores
