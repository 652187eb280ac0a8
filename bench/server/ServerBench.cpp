// The score server under load on loopback, each figure next to the baseline it is judged by:
//
// - list and add against a bare cpp-httplib server that answers the same list body, like for
//   like: the same number of request threads (16), the same keep-alive count (100 requests a
//   connection) and the same client, over 1, 2, 4 and 8 kept-alive connections;
// - adds on PostgreSQL over 8 connections against 1;
// - lists through HAProxy (mode tcp with the PROXY protocol, and mode http) in front of three
//   servers on one PostgreSQL against one server, and the same straight to the servers;
// - a good client's p99 while 200 slow or kept-alive connections from 40 addresses hold on,
//   against the same client on an idle server;
// - what syncing every SQLite commit in full costs next to the NORMAL level.
//
// Every load runs for a fixed time and reports requests/s with p50 and p99. The PostgreSQL
// cluster is the tests' scratch one (fsync off), started by the program itself.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/GoalMain.h"
#include "server/ScoreServer.h"
#include "tests/server/LoopbackClient.h"
#include "tests/server/PgCluster.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kPrivate = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcdef";
const std::string kPublic = "0123456789abcdef01234567";
const std::string kListPath = "/lb/" + kPublic + "/pipe/";
constexpr int kThreads = 16;      // request threads of ours and of the bare server
constexpr int kKeepAlive = 100;   // requests a connection, both servers
constexpr double kSeconds = 1.5;  // each load's length

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "sparkbot-scores-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so pattern must be writable, and path_ is set
    // only once the folder exists.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    // An empty path_ means no folder was made. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

enum class Store { Sqlite, Postgres };

bool NewPostgres(std::string& conninfo, std::string& error) {
  scores_test::PgCluster* cluster = nullptr;
  return scores_test::PgCluster::Get(cluster, error) && cluster->NewDatabase(conninfo, error);
}

// The bench's client: a request that finds its kept-alive connection closed at the server's
// count is sent again on a fresh one.
struct Client : scores_test::LoopbackClient {
  explicit Client(int port) : LoopbackClient(port, {.replyTimeoutMs = 30'000, .retryOnClose = true}) {}
};

struct LoadResult {
  double rps = 0, p50us = 0, p99us = 0;
  int errors = 0;
};

// `connections` clients, each on its own thread and connection, send `target(client, i)` for
// kSeconds; requests/s and latency percentiles over all of them.
LoadResult RunLoad(int port, int connections, const std::function<std::string(int, std::int64_t)>& target,
                   double seconds = kSeconds) {
  std::vector<std::vector<float>> latencies(static_cast<std::size_t>(connections));
  std::atomic<int> errors{0};
  std::atomic<bool> go{false};
  const auto begin = Clock::now();
  const auto until =
      begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      Client client(port);
      auto& mine = latencies[static_cast<std::size_t>(c)];
      mine.reserve(200'000);
      while (!go) std::this_thread::yield();
      for (std::int64_t i = 0; Clock::now() < until; ++i) {
        const auto start = Clock::now();
        if (client.Get(target(c, i)) != 200) ++errors;
        mine.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
      }
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  std::vector<float> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  LoadResult r;
  r.errors = errors;
  r.rps = static_cast<double>(all.size()) / elapsed;
  if (!all.empty()) {
    r.p50us = all[static_cast<std::size_t>(0.50 * static_cast<double>(all.size() - 1))];
    r.p99us = all[static_cast<std::size_t>(0.99 * static_cast<double>(all.size() - 1))];
  }
  return r;
}

void Report(benchmark::State& state, const LoadResult& r) {
  state.counters["rps"] = r.rps;
  state.counters["p50_us"] = r.p50us;
  state.counters["p99_us"] = r.p99us;
  state.counters["errors"] = r.errors;
  if (r.errors > 0) state.SkipWithError("requests failed");
}

// Our server over a fresh store holding a full table of 100 entries.
struct OurServer {
  // Declared before server and so destroyed after it: the server is gone before its database file
  // is deleted.
  ScratchFolder folder;
  std::unique_ptr<scores::ScoreServer> server;
  std::string error;

  // `behindProxy`: every connection from 127.0.0.1 is HAProxy's, opening with a PROXY header.
  explicit OurServer(Store store, int threads = kThreads, std::string conninfo = "", int maxPerAddress = 0,
                     bool behindProxy = false) {
    scores::ServerOptions o;
    o.privateCode = kPrivate;
    o.publicCode = kPublic;
    o.addsPerSecond = 0;
    o.listsPerSecond = 0;
    o.threads = threads;
    o.postgresConnections = 8;
    o.maxConnectionsPerAddress = maxPerAddress;
    if (behindProxy) {
      o.trustProxies = {"127.0.0.1"};
      o.proxyProtocol = true;
    }
    if (store == Store::Sqlite) {
      o.sqlitePath = (folder.Path() / "scores.sqlite").string();
    } else if (conninfo.empty() && !NewPostgres(o.postgresConninfo, error)) {
      return;
    } else if (!conninfo.empty()) {
      o.postgresConninfo = conninfo;
    }
    server = std::make_unique<scores::ScoreServer>(o);
    if (!server->Start(error)) {
      server.reset();
      return;
    }
    if (!conninfo.empty()) return;  // a shared table, filled by whoever made it
    Client client(server->Port());
    for (int i = 0; i < 100; ++i) {
      if (client.Get("/lb/" + kPrivate + "/add/player" + std::to_string(i) + "/" +
                     std::to_string(1000 + i * 37)) != 200) {
        error = "could not fill the table";
        server.reset();
        return;
      }
    }
  }
  int Port() const { return server->Port(); }
};

std::string AddTarget(int client, std::int64_t i) {
  // Each add raises a score, so each one writes the store.
  return "/lb/" + kPrivate + "/add/c" + std::to_string(client) + "p" + std::to_string(i % 50) + "/" +
         std::to_string(10'000 + i);
}

void BM_ListOurs(benchmark::State& state) {
  OurServer ours(Store::Sqlite);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  for (auto _ : state)
    Report(state, RunLoad(ours.Port(), static_cast<int>(state.range(0)),
                          [](int, std::int64_t) { return kListPath; }));
}
BENCHMARK(BM_ListOurs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseRealTime();

void BM_ListBare(benchmark::State& state) {
  std::string body;
  {
    OurServer ours(Store::Sqlite);
    if (!ours.server) return state.SkipWithError(ours.error.c_str());
    Client client(ours.Port());
    client.Get(kListPath);
    httplib::Client reader("127.0.0.1", ours.Port());
    const auto r = reader.Get(kListPath.c_str());
    if (r) body = r->body;
  }
  httplib::Server bare;
  bare.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  bare.set_keep_alive_max_count(kKeepAlive);
  bare.set_tcp_nodelay(true);  // as ours: without it each reply waits on delayed acknowledgements
  bare.Get(".*",
           [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
  const int port = bare.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (auto _ : state)
    Report(state,
           RunLoad(port, static_cast<int>(state.range(0)), [](int, std::int64_t) { return kListPath; }));
  bare.stop();
  serving.join();
  state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ListBare)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseRealTime();

void BM_AddSqlite(benchmark::State& state) {
  OurServer ours(Store::Sqlite);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  for (auto _ : state) Report(state, RunLoad(ours.Port(), static_cast<int>(state.range(0)), AddTarget));
}
BENCHMARK(BM_AddSqlite)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseRealTime();

void BM_AddPostgres(benchmark::State& state) {
  OurServer ours(Store::Postgres);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  for (auto _ : state) Report(state, RunLoad(ours.Port(), static_cast<int>(state.range(0)), AddTarget));
}
BENCHMARK(BM_AddPostgres)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseRealTime();

void BM_ListPostgres(benchmark::State& state) {
  OurServer ours(Store::Postgres);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  for (auto _ : state)
    Report(state, RunLoad(ours.Port(), static_cast<int>(state.range(0)),
                          [](int, std::int64_t) { return kListPath; }));
}
BENCHMARK(BM_ListPostgres)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseRealTime();

// 16 clients, one add in five and the rest lists (a table is read far more often than written).
void Mixed(benchmark::State& state, Store store) {
  OurServer ours(store);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  for (auto _ : state)
    Report(state, RunLoad(ours.Port(), 16,
                          [](int c, std::int64_t i) { return i % 5 == 0 ? AddTarget(c, i) : kListPath; }));
}
void BM_MixedSqlite(benchmark::State& state) {
  Mixed(state, Store::Sqlite);
}
void BM_MixedPostgres(benchmark::State& state) {
  Mixed(state, Store::Postgres);
}
BENCHMARK(BM_MixedSqlite)->Iterations(1)->UseRealTime();
BENCHMARK(BM_MixedPostgres)->Iterations(1)->UseRealTime();

// --- scale-out through HAProxy ---------------------------------------------------------------

// HAProxy in front of `ports`, for as long as it lives: in mode tcp, naming each client in a
// PROXY protocol v2 header, or in mode http, naming it in X-Forwarded-For.
struct Haproxy {
  ScratchFolder folder;
  pid_t pid = -1;
  int port = 0;
  Haproxy(const std::vector<int>& ports, bool tcp) {
    port = scores_test::FreePort();
    std::ofstream config(folder.Path() / "haproxy.cfg");
    config << "global\n  maxconn 4000\n  nbthread 8\n"
           << "defaults\n  mode " << (tcp ? "tcp" : "http")
           << "\n  timeout connect 2s\n  timeout client 30s\n  timeout server 30s\n"
           << (tcp ? "" : "  option forwardfor\n  option http-keep-alive\n")
           << "frontend table\n  bind 127.0.0.1:" << port
           << "\n  default_backend scores\nbackend scores\n  balance roundrobin\n"
           << (tcp ? "" : "  http-reuse always\n");
    for (std::size_t i = 0; i < ports.size(); ++i)
      config << "  server s" << i << " 127.0.0.1:" << ports[i] << (tcp ? " send-proxy-v2\n" : "\n");
    config.close();
    pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string cfg = (folder.Path() / "haproxy.cfg").string();
      execl("/usr/sbin/haproxy", "haproxy", "-db", "-f", cfg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int tries = 0; tries < 200; ++tries) {
      Client probe(port);
      if (probe.Get(kListPath) == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    port = 0;
  }
  ~Haproxy() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Lists from 16 connections to `instances` servers of 2 event loops each, all on one PostgreSQL
// table: each server is the same small size, so the figure is how far adding servers carries,
// not how one server spreads over the machine. `route`: 0 straight to the servers, 1 through
// HAProxy in mode tcp with the PROXY protocol, 2 through HAProxy in mode http.
void BM_ScaleOutList(benchmark::State& state) {
  std::string conninfo, error;
  if (!NewPostgres(conninfo, error)) return state.SkipWithError(error.c_str());
  std::vector<std::unique_ptr<OurServer>> servers;
  std::vector<int> ports;
  for (int i = 0; i < state.range(0); ++i) {
    servers.push_back(std::make_unique<OurServer>(Store::Postgres, 2, conninfo, 0, state.range(1) == 1));
    if (!servers.back()->server) return state.SkipWithError(servers.back()->error.c_str());
    ports.push_back(servers.back()->Port());
  }
  {
    scores_test::LoopbackClient filler(ports[0], {.source = "127.0.0.2"});  // not the proxy
    for (int i = 0; i < 100; ++i)
      filler.Get("/lb/" + kPrivate + "/add/player" + std::to_string(i) + "/" + std::to_string(1000 + i * 37));
  }
  if (state.range(1) == 0) {
    // Straight to the servers, the 16 clients split among them: how far the servers carry
    // with no proxy in the way.
    for (auto _ : state) {
      std::vector<LoadResult> results(ports.size());
      std::vector<std::thread> loads;
      for (std::size_t k = 0; k < ports.size(); ++k) {
        loads.emplace_back([&, k] {
          results[k] = RunLoad(ports[k], static_cast<int>(16 / ports.size()),
                               [](int, std::int64_t) { return kListPath; });
        });
      }
      for (auto& t : loads) t.join();
      LoadResult total = results[0];
      total.rps = 0;
      for (const LoadResult& r : results) {
        total.rps += r.rps;
        total.errors += r.errors;
        total.p99us = std::max(total.p99us, r.p99us);
      }
      Report(state, total);
    }
    return;
  }
  Haproxy proxy(ports, state.range(1) == 1);
  if (proxy.port == 0) return state.SkipWithError("haproxy did not start");
  for (auto _ : state) Report(state, RunLoad(proxy.port, 16, [](int, std::int64_t) { return kListPath; }));
}
BENCHMARK(BM_ScaleOutList)
    ->ArgNames({"instances", "route"})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Args({1, 2})
    ->Args({3, 2})
    ->Args({1, 0})
    ->Args({3, 0})
    ->Iterations(1)
    ->UseRealTime();

// --- a good client under a slow attack ---------------------------------------------------------

// One client's lists while, with state.range(0) set, 200 connections from 40 addresses hold on:
// a third silent, a third trickling a head a byte at a time, a third sending a whole request now
// and then and never reading the replies.
void BM_GoodClient(benchmark::State& state) {
  OurServer ours(Store::Sqlite, kThreads, "", 8);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  std::vector<int> attackers;
  std::atomic<bool> done{false};
  std::thread attack;
  if (state.range(0) != 0) {
    for (int i = 0; i < 200; ++i) {
      const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in from{};
      from.sin_family = AF_INET;
      inet_pton(AF_INET, ("127.0.3." + std::to_string(1 + i % 40)).c_str(), &from.sin_addr);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(static_cast<uint16_t>(ours.Port()));
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
          ::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return state.SkipWithError("an attacker could not connect");
      attackers.push_back(sock);
    }
    attack = std::thread([&] {
      const std::string head = "GET " + kListPath + " HTTP/1.1\r\nHost: x\r\n";
      for (std::size_t step = 0; !done; ++step) {
        for (std::size_t i = 0; i < attackers.size(); ++i) {
          if (i % 3 == 1) {
            ::send(attackers[i], &head[step % head.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          } else if (i % 3 == 2 && step % 50 == 0) {
            const std::string whole = head + "\r\n";
            ::send(attackers[i], whole.data(), whole.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  for (auto _ : state)
    Report(state, RunLoad(
                      ours.Port(), 1, [](int, std::int64_t) { return kListPath; }, 3.0));
  done = true;
  if (attack.joinable()) attack.join();
  for (const int sock : attackers) ::close(sock);
}
BENCHMARK(BM_GoodClient)->ArgName("attack")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime();

// --- the cost of a full sync per SQLite commit -------------------------------------------------

// The server's upsert straight on SQLite in WAL mode at the given synchronous level.
void BM_SqliteUpsert(benchmark::State& state) {
  ScratchFolder folder;
  sqlite3* db = nullptr;
  sqlite3_open((folder.Path() / "s.sqlite").c_str(), &db);
  const std::string pragmas =
      std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + (state.range(0) ? "FULL" : "NORMAL") +
      "; CREATE TABLE scores(name TEXT PRIMARY KEY, score INTEGER NOT NULL, seq INTEGER "
      "NOT NULL);";
  sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO scores(name, score, seq) VALUES(?1, ?2, (SELECT coalesce(max(seq), 0) + 1 FROM "
      "scores)) ON CONFLICT(name) DO UPDATE SET score = excluded.score, seq = excluded.seq WHERE "
      "excluded.score > scores.score",
      -1, &add, nullptr);
  std::int64_t i = 0;
  for (auto _ : state) {
    const std::string name = "p" + std::to_string(i % 100);
    sqlite3_bind_text(add, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(add, 2, 1000 + i++);
    if (sqlite3_step(add) != SQLITE_DONE) state.SkipWithError("the upsert failed");
    sqlite3_reset(add);
  }
  sqlite3_finalize(add);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteUpsert)->ArgName("full")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string run = "/iterations:1/real_time";
  std::vector<Goal> goals = {
      {.name = "server-list-vs-bare-8-connections",
       .numerator = "BM_ListOurs/8" + run,
       .denominator = "BM_ListBare/8" + run,
       .bound = 0.8,
       .lessIsBetter = false,
       .unit = "x",
       .counter = "rps"},
      {.name = "server-postgres-add-8-vs-1-connections",
       .numerator = "BM_AddPostgres/8" + run,
       .denominator = "BM_AddPostgres/1" + run,
       .bound = 4,
       .lessIsBetter = false,
       .unit = "x",
       .counter = "rps"},
      {.name = "server-scaleout-3-vs-1-instances-list",
       .numerator = "BM_ScaleOutList/instances:3/route:1" + run,
       .denominator = "BM_ScaleOutList/instances:1/route:1" + run,
       .bound = 2,
       .lessIsBetter = false,
       .unit = "x",
       .counter = "rps"},
      // The same through HAProxy in mode http, and without a proxy, to tell the proxy's share
      // from the servers'.
      {.name = "server-scaleout-3-vs-1-instances-list-http-mode",
       .numerator = "BM_ScaleOutList/instances:3/route:2" + run,
       .denominator = "BM_ScaleOutList/instances:1/route:2" + run,
       .bound = 2,
       .lessIsBetter = false,
       .unit = "x",
       .counter = "rps"},
      {.name = "server-scaleout-3-vs-1-instances-list-direct",
       .numerator = "BM_ScaleOutList/instances:3/route:0" + run,
       .denominator = "BM_ScaleOutList/instances:1/route:0" + run,
       .bound = 2,
       .lessIsBetter = false,
       .unit = "x",
       .counter = "rps"},
      {.name = "server-good-client-p99-under-slow-attack-vs-idle",
       .numerator = "BM_GoodClient/attack:1" + run,
       .denominator = "BM_GoodClient/attack:0" + run,
       .bound = 5,
       .unit = "x",
       .counter = "p99_us"},
      // Informational: what a durable add costs at the store (the bound only marks a blow-up).
      {.name = "server-sqlite-add-synchronous-full-vs-normal",
       .numerator = "BM_SqliteUpsert/full:1/real_time",
       .denominator = "BM_SqliteUpsert/full:0/real_time",
       .bound = 20,
       .unit = "x"},
  };
  for (const char* store : {"Sqlite", "Postgres"}) {
    const std::string name = std::string("BM_Mixed") + store + run;
    const std::string label =
        std::string("server-mixed-16-connections-") + (store[0] == 'S' ? "sqlite" : "postgres");
    goals.push_back(
        {.name = label + "-errors", .numerator = name, .bound = 0, .unit = "", .counter = "errors"});
    goals.push_back(
        {.name = label + "-p99", .numerator = name, .bound = 50000, .unit = " us", .counter = "p99_us"});
  }
  for (const int n : {1, 8}) {
    goals.push_back({.name = "server-list-vs-bare-" + std::to_string(n) + "-connections-p99",
                     .numerator = "BM_ListOurs/" + std::to_string(n) + run,
                     .denominator = "BM_ListBare/" + std::to_string(n) + run,
                     .bound = 2,
                     .unit = "x",
                     .counter = "p99_us"});
  }
  return RunWithGoals(argc, argv, goals);
}
