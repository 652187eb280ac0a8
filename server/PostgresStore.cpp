// The shared store: a table in PostgreSQL that several server processes use at once. Adds are
// committed in batches, each one statement (an upsert that keeps the higher score), so concurrent
// adds from any number of servers cannot lose a best score; a version, bumped in that same
// statement when the table changed, tells every server when its cached list reply is stale.
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "server/AddBatches.h"
#include "server/ScoreStore.h"

namespace scores {

namespace {

constexpr const char* kSchema =
    "BEGIN;"
    // Servers starting together would race on CREATE ... IF NOT EXISTS; one at a time.
    "SELECT pg_advisory_xact_lock(7469213802);"
    "CREATE SEQUENCE IF NOT EXISTS sparkbot_scores_seq;"
    "CREATE TABLE IF NOT EXISTS sparkbot_scores(name text PRIMARY KEY, score bigint NOT NULL, seq bigint NOT "
    "NULL);"
    "CREATE INDEX IF NOT EXISTS sparkbot_scores_rank ON sparkbot_scores(score DESC, seq ASC);"
    "CREATE TABLE IF NOT EXISTS sparkbot_scores_version(id int PRIMARY KEY CHECK (id = 1), version bigint "
    "NOT NULL);"
    "INSERT INTO sparkbot_scores_version VALUES (1, 0) ON CONFLICT (id) DO NOTHING;"
    // The version counted in 16 rows, so concurrent adds do not queue on one row's lock; the
    // single row above still counts in the sum for servers that bump only it.
    "CREATE TABLE IF NOT EXISTS sparkbot_scores_versions(shard int PRIMARY KEY, version bigint NOT NULL);"
    "INSERT INTO sparkbot_scores_versions SELECT g, 0 FROM generate_series(0, 15) g ON CONFLICT (shard) DO "
    "NOTHING;"
    // Rate-limit buckets: unlogged, since a crash that forgets them only forgives some requests.
    "CREATE UNLOGGED TABLE IF NOT EXISTS sparkbot_scores_limits(key text PRIMARY KEY, tokens float8 NOT "
    "NULL, "
    "updated timestamptz NOT NULL);"
    "COMMIT;";

// One statement refills the bucket by the time since its last use (the database's clock, the
// same for every server), takes a token when there is one, and returns a row only then.
constexpr const char* kTakeToken =
    "INSERT INTO sparkbot_scores_limits AS b (key, tokens, updated) VALUES ($1, $3::float8 - 1, "
    "clock_timestamp())"
    " ON CONFLICT (key) DO UPDATE SET"
    " tokens = least($3::float8, b.tokens + extract(epoch FROM clock_timestamp() - b.updated) * $2::float8) "
    "- 1,"
    " updated = clock_timestamp()"
    " WHERE least($3::float8, b.tokens + extract(epoch FROM clock_timestamp() - b.updated) * $2::float8) >= 1"
    " RETURNING 1";
constexpr const char* kPruneTokens =
    "DELETE FROM sparkbot_scores_limits WHERE updated < clock_timestamp() - make_interval(secs => "
    "$1::float8)";

// A batch of adds in one statement, so in one transaction. seq comes from a sequence, so among
// equal scores the entry that reached its score first (took its number first) ranks first; an
// equal score never replaces the older entry. The adds of one batch were all in flight at once,
// so any order among them is one they could have arrived in: they come sorted by name, so two
// batches that share names lock them in the same order and never deadlock. A name appears at
// most once in a batch (an upsert may not touch a row twice).
constexpr const char* kAdd =
    "WITH changed AS ("
    " INSERT INTO sparkbot_scores(name, score, seq)"
    " SELECT n, s, nextval('sparkbot_scores_seq') FROM unnest($1::text[], $2::bigint[]) AS u(n, s)"
    " ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, seq = EXCLUDED.seq"
    " WHERE EXCLUDED.score > sparkbot_scores.score RETURNING 1)"
    "UPDATE sparkbot_scores_versions SET version = version + 1 WHERE shard = $3::int AND EXISTS (SELECT 1 "
    "FROM changed)";
constexpr const char* kTop =
    "SELECT name, score FROM sparkbot_scores ORDER BY score DESC, seq ASC LIMIT $1::int";
// Every committed change adds one to one row, so the sum moves with each.
constexpr const char* kVersion =
    "SELECT (SELECT version FROM sparkbot_scores_version WHERE id = 1) + (SELECT coalesce(sum(version), 0) "
    "FROM "
    "sparkbot_scores_versions)";

// The statements, by number; each is prepared on a connection the first time it runs there, so
// PostgreSQL parses and plans it once per connection rather than once per request.
enum Statement {
  kAddStatement,
  kTopStatement,
  kVersionStatement,
  kTakeStatement,
  kPruneStatement,
  kStatements
};
struct StatementText {
  const char* name;
  const char* sql;
};
const StatementText kStatementTexts[kStatements] = {
    {"sparkbot_add", kAdd},
    {"sparkbot_top", kTop},
    {"sparkbot_version", kVersion},
    {"sparkbot_take_token", kTakeToken},
    {"sparkbot_prune_tokens", kPruneTokens},
};

// libpq is opened when a PostgreSQL store is, not linked: the game's own server never uses one,
// and the library with the TLS, Kerberos and directory libraries it brings would be linked at
// every start of the game. Its functions are found once, by their documented names.
struct Libpq {
  bool ready = false;
  std::string error;
  decltype(&PQconnectdb) connectdb = nullptr;
  decltype(&PQstatus) status = nullptr;
  decltype(&PQerrorMessage) errorMessage = nullptr;
  decltype(&PQsetNoticeProcessor) setNoticeProcessor = nullptr;
  decltype(&PQexec) exec = nullptr;
  decltype(&PQexecParams) execParams = nullptr;
  decltype(&PQprepare) prepare = nullptr;
  decltype(&PQexecPrepared) execPrepared = nullptr;
  decltype(&PQresultStatus) resultStatus = nullptr;
  decltype(&PQntuples) ntuples = nullptr;
  decltype(&PQgetvalue) getvalue = nullptr;
  decltype(&PQgetlength) getlength = nullptr;
  decltype(&PQclear) clear = nullptr;
  decltype(&PQreset) reset = nullptr;
  decltype(&PQfinish) finish = nullptr;
};

const Libpq& Pq() {
  static Libpq pq;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = dlerror();
      pq.error =
          std::string("cannot load the PostgreSQL client library: ") + (why != nullptr ? why : "libpq");
      return;
    }
    bool all = true;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      all = all && fn != nullptr;
    };
    find(pq.connectdb, "PQconnectdb");
    find(pq.status, "PQstatus");
    find(pq.errorMessage, "PQerrorMessage");
    find(pq.setNoticeProcessor, "PQsetNoticeProcessor");
    find(pq.exec, "PQexec");
    find(pq.execParams, "PQexecParams");
    find(pq.prepare, "PQprepare");
    find(pq.execPrepared, "PQexecPrepared");
    find(pq.resultStatus, "PQresultStatus");
    find(pq.ntuples, "PQntuples");
    find(pq.getvalue, "PQgetvalue");
    find(pq.getlength, "PQgetlength");
    find(pq.clear, "PQclear");
    find(pq.reset, "PQreset");
    find(pq.finish, "PQfinish");
    pq.ready = all;
    if (!all) pq.error = "cannot load the PostgreSQL client library: it lacks functions the store needs";
  });
  return pq;
}

std::string ErrorOf(PGconn* connection) {
  std::string message = Pq().errorMessage(connection);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

// How many batches of adds go to the database at once. Batches committed side by side use more
// cores; one at a time, the adds that wait grow each batch, and every add costs less. One per
// two cores this process may run on (so one on a two-core machine, where the larger batches
// carried the most), and never more than the connections.
int CommittersFor(int connections) {
  cpu_set_t cpus;
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return std::clamp((cores + 1) / 2, 1, std::max(1, connections));
}

class PostgresStore final : public ScoreStore {
 public:
  explicit PostgresStore(int connections) : batches_(CommittersFor(connections)) {}
  ~PostgresStore() override {
    for (const Session& s : all_) Pq().finish(s.connection);
  }

  bool Open(const std::string& conninfo, int connections, std::string& error) {
    for (int i = 0; i < connections; ++i) {
      PGconn* connection = Pq().connectdb(conninfo.c_str());
      all_.push_back({connection});
      if (Pq().status(connection) != CONNECTION_OK) {
        // libpq's message names the host and the reason, never the password.
        error = "cannot connect to PostgreSQL: " + ErrorOf(connection);
        return false;
      }
      // The schema's "already exists, skipping" notices are no news.
      Pq().setNoticeProcessor(
          connection, [](void*, const char*) {}, nullptr);
      if (i == 0) {
        PGresult* result = Pq().exec(connection, kSchema);
        const bool ok = Pq().resultStatus(result) == PGRES_COMMAND_OK;
        Pq().clear(result);
        if (!ok) {
          error = "cannot prepare the PostgreSQL score table: " + ErrorOf(connection);
          return false;
        }
      }
      free_.push_back(&all_.back());
    }
    return true;
  }

  // Adds that arrive together go to the database as one statement: one round trip and one
  // commit for all of them.
  bool Add(const std::string& name, long long score, std::string& error) override {
    return batches_.Add(name, score, error, [this](const std::vector<PendingAdd*>& batch) { Commit(batch); });
  }

  bool Top(int limit, std::vector<Entry>& out, std::string& error) override {
    const std::string limitText = std::to_string(limit);
    const char* values[] = {limitText.c_str()};
    out.clear();
    return Run(kTopStatement, 1, values, PGRES_TUPLES_OK, error, [&](PGresult* result) {
      const int rows = Pq().ntuples(result);
      out.reserve(static_cast<std::size_t>(rows));
      for (int r = 0; r < rows; ++r) {
        out.push_back(
            {std::string(Pq().getvalue(result, r, 0), static_cast<std::size_t>(Pq().getlength(result, r, 0))),
             std::stoll(Pq().getvalue(result, r, 1))});
      }
    });
  }

  bool Version(std::uint64_t& version, std::string& error) override {
    return Run(kVersionStatement, 0, nullptr, PGRES_TUPLES_OK, error, [&](PGresult* result) {
      version = Pq().ntuples(result) == 1 ? std::stoull(Pq().getvalue(result, 0, 0)) : 0;
    });
  }

  Token TakeToken(const std::string& key, double rate, double burst, std::string& error) override {
    const std::string rateText = std::to_string(rate), burstText = std::to_string(burst);
    const char* values[] = {key.c_str(), rateText.c_str(), burstText.c_str()};
    bool taken = false;
    if (!Run(kTakeStatement, 3, values, PGRES_TUPLES_OK, error,
             [&](PGresult* result) { taken = Pq().ntuples(result) == 1; }))
      return Token::Failed;
    return taken ? Token::Taken : Token::Refused;
  }

  void PruneTokens(double seconds) override {
    const std::string secondsText = std::to_string(seconds);
    const char* values[] = {secondsText.c_str()};
    std::string error;
    Run(kPruneStatement, 1, values, PGRES_COMMAND_OK, error, [](PGresult*) {});
  }

 private:
  // Runs one statement on a pooled connection; a connection found broken is reset and the
  // statement tried once more (each statement is one transaction, so a retry cannot double it
  // unless the first try committed and only its reply was lost, which an upsert keeping the
  // maximum tolerates).
  template <typename Read>
  bool Run(Statement statement, int count, const char* const* values, ExecStatusType expected,
           std::string& error, Read read) {
    Session& session = *Acquire();
    PGconn* connection = session.connection;
    bool ok = false;
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
      const StatementText& text = kStatementTexts[statement];
      unsigned& prepared = session.prepared;
      if ((prepared & (1u << statement)) == 0) {
        PGresult* made = Pq().prepare(connection, text.name, text.sql, count, nullptr);
        if (Pq().resultStatus(made) == PGRES_COMMAND_OK) prepared |= 1u << statement;
        Pq().clear(made);
      }
      PGresult* result =
          (prepared & (1u << statement)) != 0
              ? Pq().execPrepared(connection, text.name, count, values, nullptr, nullptr, 0)
              : Pq().execParams(connection, text.sql, count, nullptr, values, nullptr, nullptr, 0);
      ok = Pq().resultStatus(result) == expected;
      if (ok) {
        read(result);
      } else {
        error = "PostgreSQL: " + ErrorOf(connection);
      }
      Pq().clear(result);
      if (ok || Pq().status(connection) == CONNECTION_OK) break;
      Pq().reset(connection);
      session.prepared = 0;  // a new session knows none of them
    }
    Release(&session);
    return ok;
  }

  // The batch as two array parameters in name order, each name once with its best score.
  void Commit(const std::vector<PendingAdd*>& batch) {
    std::vector<const PendingAdd*> kept(batch.begin(), batch.end());
    std::sort(kept.begin(), kept.end(), [](const PendingAdd* a, const PendingAdd* b) {
      return a->name != b->name ? a->name < b->name : a->score > b->score;
    });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const PendingAdd* a, const PendingAdd* b) { return a->name == b->name; }),
               kept.end());
    std::string names = "{", scores = "{";
    for (const PendingAdd* add : kept) {
      if (names.size() > 1) names += ',', scores += ',';
      AppendArrayElement(names, add->name);
      scores += std::to_string(add->score);
    }
    names += '}', scores += '}';
    std::uint32_t hash = 2166136261u;  // FNV-1a: spreads the batches over the version rows
    for (const char c : kept.front()->name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const std::string shardText = std::to_string(hash % 16);
    const char* values[] = {names.c_str(), scores.c_str(), shardText.c_str()};
    std::string error;
    const bool ok = Run(kAddStatement, 3, values, PGRES_COMMAND_OK, error, [](PGresult*) {});
    for (PendingAdd* add : batch) {
      add->ok = ok;
      add->error = error;
    }
  }

  // An element of an array literal, always quoted with its quotes and backslashes escaped, so
  // no name (a comma, a brace, "NULL") reads as anything but that one text.
  static void AppendArrayElement(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }

  struct Session {
    PGconn* connection;
    unsigned prepared = 0;  // a bit for each statement prepared on it
  };

  // A connection of the pool, for this thread alone until it is released.
  Session* Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !free_.empty(); });
    Session* session = free_.back();
    free_.pop_back();
    return session;
  }
  void Release(Session* session) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(session);
    }
    available_.notify_one();
  }

  AddBatches batches_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::deque<Session> all_;  // a deque, so the free list's pointers stay good as it grows
  std::vector<Session*> free_;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& conninfo, int connections,
                                              std::string& error) {
  if (!Pq().ready) {
    error = Pq().error;
    return nullptr;
  }
  auto store = std::make_unique<PostgresStore>(connections);
  if (!store->Open(conninfo, connections, error)) return nullptr;
  return store;
}

}  // namespace scores
