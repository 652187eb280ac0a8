// What our score server costs per request next to a bare cpp-httplib server that answers a fixed
// body of the same size, with the same client in the same run; and a bounded load of 16 clients
// x 2,000 mixed requests against each store, reporting its latency percentiles. Loopback only.
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/GoalMain.h"
#include "server/ScoreServer.h"
#include "tests/server/PgCluster.h"

namespace {

namespace fs = std::filesystem;

// Starts real HTTP servers on loopback and times requests against them. OurServer brings up a
// score server on a fresh store and fills it through its own HTTP interface; a null server
// afterwards means failure, with the reason in error, and the callers skip on it. RequestLoop
// drives the single-connection benchmarks, while Load runs many clients at once and gathers each
// request's latency. Servers are built outside the timed loops. main ties the results to goals by
// benchmark name, so names and registrations have to change together.
const std::string kPrivate = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcdef";
const std::string kPublic = "0123456789abcdef01234567";
// Must stay below kPublic: strings in one file are initialised in the order they are defined.
const std::string kListPath = "/lb/" + kPublic + "/pipe/";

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

// Our server over a fresh store holding a full table of 100 entries.
struct OurServer {
  // Declared before server and so destroyed after it: the server is gone before its database file
  // is deleted.
  ScratchFolder folder;
  std::unique_ptr<scores::ScoreServer> server;
  std::string error;

  explicit OurServer(Store store, int threads = 20) {
    scores::ServerOptions o;
    o.privateCode = kPrivate;
    o.publicCode = kPublic;
    // The fill below and the benchmarks send requests without pause and count anything but status
    // 200 as a failure, so no rate limit may step in.
    o.addsPerSecond = 0;
    o.listsPerSecond = 0;
    o.threads = threads;
    o.postgresConnections = 8;
    if (store == Store::Sqlite) {
      o.sqlitePath = (folder.Path() / "scores.sqlite").string();
    } else {
      scores_test::PgCluster* cluster = nullptr;
      // The cluster pointer is used only if Get succeeded. Returning here leaves server null and
      // error filled in.
      if (!scores_test::PgCluster::Get(cluster, error) || !cluster->NewDatabase(o.postgresConninfo, error))
        return;
    }
    server = std::make_unique<scores::ScoreServer>(o);
    if (!server->Start(error)) {
      server.reset();
      return;
    }
    httplib::Client client("127.0.0.1", server->Port());
    // Adds player0 to player99 with scores from 1000 up to 1000 + 99 * 37 = 4663.
    for (int i = 0; i < 100; ++i) {
      const auto r = client.Get(
          ("/lb/" + kPrivate + "/add/player" + std::to_string(i) + "/" + std::to_string(1000 + i * 37))
              .c_str());
      // The result converts to false when no response came at all, so it is tested before the
      // status is read. One failed add gives up the whole server.
      if (!r || r->status != 200) {
        error = "could not fill the table";
        server.reset();
        return;
      }
    }
  }
  // Requires a server that started; callers test the pointer first.
  int Port() const { return server->Port(); }
};

std::string ListBody(int port) {
  httplib::Client client("127.0.0.1", port);
  const auto r = client.Get(kListPath.c_str());
  // An empty string stands for a failed request or any status but 200.
  return r && r->status == 200 ? r->body : std::string();
}

// Sends `path` once per iteration over one kept-alive connection.
void RequestLoop(benchmark::State& state, int port, const std::function<std::string(std::int64_t)>& path) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_url_encode(false);
  client.set_tcp_nodelay(true);
  // Restarts at 0 on each call, in step with the fresh store each benchmark run builds.
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto r = client.Get(path(i++).c_str());
    if (!r || r->status != 200) {
      // The break is needed as well: SkipWithError only records the error, and the code below
      // would read a response that may not exist.
      state.SkipWithError("a request failed");
      break;
    }
    benchmark::DoNotOptimize(r->body.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ListOurs(benchmark::State& state) {
  OurServer ours(Store::Sqlite);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  RequestLoop(state, ours.Port(), [](std::int64_t) { return kListPath; });
}
BENCHMARK(BM_ListOurs)->UseRealTime();

void BM_AddOurs(benchmark::State& state) {
  OurServer ours(Store::Sqlite);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  // Each add raises a score, so each one writes the store.
  RequestLoop(state, ours.Port(), [](std::int64_t i) {
    // 10,000 is above the highest filled score, 4,663, and a player comes round again 100
    // iterations later with 100 more: player5 gets 10005, then 10105.
    return "/lb/" + kPrivate + "/add/player" + std::to_string(i % 100) + "/" + std::to_string(10'000 + i);
  });
}
BENCHMARK(BM_AddOurs)->UseRealTime();

void BM_Bare(benchmark::State& state) {
  std::string body;
  {
    // The inner scope shuts our server down once its reply is copied, so it doesn't compete with
    // the bare server during the timing.
    OurServer ours(Store::Sqlite);
    if (!ours.server) return state.SkipWithError(ours.error.c_str());
    body = ListBody(ours.Port());
  }
  httplib::Server bare;
  bare.set_tcp_nodelay(true);  // as ours: without it each reply waits on delayed acknowledgements
  bare.Get(".*",
           [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
  // Binding first makes the port known before the thread starts; listen_after_bind then blocks
  // that thread until stop().
  const int port = bare.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  RequestLoop(state, port, [](std::int64_t) { return kListPath; });
  // Reached even when a request failed, since RequestLoop returns normally. The thread must be
  // joined before body and bare, which it uses by reference, go away.
  bare.stop();
  serving.join();
  state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_Bare)->UseRealTime();

// 16 clients, each 2,000 requests over its own kept-alive connection: one add in five, the rest
// lists (a table is read far more often than written).
void Load(benchmark::State& state, Store store) {
  OurServer ours(store);
  if (!ours.server) return state.SkipWithError(ours.error.c_str());
  constexpr int kClients = 16;
  constexpr int kRequests = 2000;
  // One list per client, so the threads record their times without a lock.
  std::vector<std::vector<double>> latencies(kClients);
  std::atomic<int> errors{0};
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      // c is captured by value because the loop changes it; the rest can be references, as all
      // threads are joined before the iteration ends.
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", ours.Port());
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        latencies[c].reserve(kRequests);
        for (int i = 0; i < kRequests; ++i) {
          // Each client sends 400 adds and 1,600 lists. Adds fall on multiples of 5, so i % 50
          // gives ten names per client, 160 in all. The path is built before the clock starts.
          const std::string path = i % 5 == 0 ? "/lb/" + kPrivate + "/add/c" + std::to_string(c) + "p" +
                                                    std::to_string(i % 50) + "/" + std::to_string(i)
                                              : kListPath;
          const auto begin = std::chrono::steady_clock::now();
          const auto r = client.Get(path.c_str());
          latencies[c].push_back(
              std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
          // A failure is counted and the client goes on, so its time is among the latencies too.
          if (!r || r->status != 200) ++errors;
        }
      });
    }
    for (auto& t : clients) t.join();
  }
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  const auto percentile = [&](double p) {
    // Takes the sample at the truncated index: of 32,000 sorted samples, p = 0.99 gives 31679.
    // With no samples, size() - 1 would wrap around, hence the test.
    return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))];
  };
  state.counters["p50_us"] = percentile(0.50);
  state.counters["p99_us"] = percentile(0.99);
  state.counters["errors"] = errors.load();
  state.counters["requests"] = static_cast<double>(all.size());
}

void BM_LoadSqlite(benchmark::State& state) {
  Load(state, Store::Sqlite);
}
void BM_LoadPostgres(benchmark::State& state) {
  Load(state, Store::Postgres);
}
// A single iteration is the whole load, and it puts "/iterations:1" into the name that main looks
// up.
BENCHMARK(BM_LoadSqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPostgres)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string load = "/iterations:1/real_time";
  // Each ratio is the bare server's time over ours: 50 us against 100 us gives 0.5, half the bare
  // server's request rate.
  std::vector<Goal> goals = {
      {.name = "server-list-rate-vs-bare-httplib",
       .numerator = "BM_Bare/real_time",
       .denominator = "BM_ListOurs/real_time",
       .bound = 0.5,
       .lessIsBetter = false,
       .unit = "x"},
      {.name = "server-add-rate-vs-bare-httplib",
       .numerator = "BM_Bare/real_time",
       .denominator = "BM_AddOurs/real_time",
       .bound = 0.25,
       .lessIsBetter = false,
       .unit = "x"},
  };
  for (const char* store : {"Sqlite", "Postgres"}) {
    const std::string name = std::string("BM_Load") + store + load;
    const std::string label = std::string("server-load-16x2000-") + (store[0] == 'S' ? "sqlite" : "postgres");
    // These goals name a counter and no denominator, so they concern the value Load reported;
    // latency bounds are in microseconds, 5 ms for p50 and 50 ms for p99.
    goals.push_back(
        {.name = label + "-errors", .numerator = name, .bound = 0, .unit = "", .counter = "errors"});
    goals.push_back(
        {.name = label + "-p50", .numerator = name, .bound = 5000, .unit = " us", .counter = "p50_us"});
    goals.push_back(
        {.name = label + "-p99", .numerator = name, .bound = 50000, .unit = " us", .counter = "p99_us"});
  }
  return RunWithGoals(argc, argv, goals);
}
