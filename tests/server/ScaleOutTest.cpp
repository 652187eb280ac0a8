// Three sparkbot-scores processes on one PostgreSQL behind HAProxy, as a public table runs: a
// bounded mixed load while one process is killed and started again loses no acknowledged add and
// no best score, and a client over its limit is refused by every process. HAProxy in mode tcp
// names each client to a server through the PROXY protocol.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "server/ScoreServer.h"
#include "tests/server/LoopbackClient.h"
#include "tests/server/PgCluster.h"
#include "tests/server/ServerFixture.h"

namespace scores_test {
namespace {

pid_t Launch(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Asks until `port` answers /healthz 200, for up to 20 s.
bool Healthy(int port) {
  for (int tries = 0; tries < 400; ++tries) {
    if (Get(port, "/healthz").status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ScaleOut, ThreeServersBehindHaproxyKeepEveryAcknowledgedAddThroughAKillAndShareTheLimits) {
  const TempFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  PgCluster* cluster = nullptr;
  std::string conninfo, error;
  ASSERT_TRUE(PgCluster::Get(cluster, error)) << error;
  ASSERT_TRUE(cluster->NewDatabase(conninfo, error)) << error;

  constexpr int kAddBurst = 6;
  const std::vector<std::string> env = {"SPARKBOT_SCORES_POSTGRES=" + conninfo,
                                        "SPARKBOT_SCORES_PRIVATE_CODE=" + kPrivate,
                                        "SPARKBOT_SCORES_PUBLIC_CODE=" + kPublic};
  std::vector<int> ports;
  std::vector<pid_t> servers;
  const auto startServer = [&](std::size_t i) {
    return Launch({SPARKBOT_SCORES_EXE, "--port", std::to_string(ports[i]), "--quiet", "--threads", "2",
                   "--trust-proxy", "127.0.0.1", "--add-rate", "0.001", "--add-burst",
                   std::to_string(kAddBurst), "--list-rate", "0"},
                  env, (scratch.path / ("server" + std::to_string(i) + ".log")).string());
  };
  for (std::size_t i = 0; i < 3; ++i) {
    ports.push_back(FreePort());
    servers.push_back(startServer(i));
  }
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(Healthy(ports[i])) << "server " << i;

  // HAProxy names the client in X-Forwarded-For, checks each server's health every 100 ms and
  // sends a request that met a dead server to another one.
  const int front = FreePort();
  std::ofstream(scratch.path / "haproxy.cfg")
      << "global\n  maxconn 2000\n  nbthread 2\n"
         "defaults\n  mode http\n  timeout connect 1s\n  timeout client 10s\n  timeout server 10s\n"
         "  option forwardfor\n  option http-keep-alive\n  option redispatch 1\n  retries 3\n"
         "  retry-on all-retryable-errors\n"
         "frontend table\n  bind 127.0.0.1:"
      << front
      << "\n  default_backend scores\n"
         "backend scores\n  balance roundrobin\n  option httpchk GET /healthz\n"
         "  default-server check inter 100ms fall 1 rise 1\n"
      << "  server s0 127.0.0.1:" << ports[0] << "\n  server s1 127.0.0.1:" << ports[1]
      << "\n  server s2 127.0.0.1:" << ports[2] << "\n";
  const pid_t haproxy = Launch({"/usr/sbin/haproxy", "-db", "-f", (scratch.path / "haproxy.cfg").string()},
                               {}, (scratch.path / "haproxy.log").string());
  struct Cleanup {
    std::vector<pid_t>& pids;
    pid_t haproxy;
    ~Cleanup() {
      for (const pid_t pid : pids) kill(pid, SIGKILL);
      kill(haproxy, SIGKILL);
      for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
      waitpid(haproxy, nullptr, 0);
    }
  } cleanup{servers, haproxy};
  ASSERT_TRUE(Healthy(front)) << "haproxy";

  // The load: 8 clients, each from 8 addresses of its own in turn (within their add limits),
  // 5 adds and 15 lists per address over one kept-alive connection.
  constexpr int kClients = 8, kAddressesEach = 8, kAddsEach = 5, kListsEach = 15;
  std::mutex mutex;
  std::map<std::string, long long> acknowledged;  // name: best acknowledged score
  std::map<std::string, long long> attempted;     // name: best score sent
  std::atomic<int> done{0}, failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int a = 0; a < kAddressesEach; ++a) {
        LoopbackClient connection(
            front, {.source = "127.0." + std::to_string(10 + c) + "." + std::to_string(1 + a)});
        for (int r = 0; r < kAddsEach + kListsEach; ++r) {
          if (r % 4 == 0) {
            const std::string name =
                "c" + std::to_string(c) + "n" + std::to_string((a * kAddsEach + r / 4) % 7);
            const long long score = (a * kAddsEach + r / 4) * 10 + c;
            {
              std::lock_guard lock(mutex);
              attempted[name] = std::max(attempted[name], score);
            }
            const int status =
                connection.Get("/lb/" + kPrivate + "/add/" + name + "/" + std::to_string(score));
            if (status == 200) {
              std::lock_guard lock(mutex);
              acknowledged[name] = std::max(acknowledged[name], score);
            } else {
              ++failures;
            }
          } else if (connection.Get("/lb/" + kPublic + "/pipe/") != 200) {
            ++failures;
          }
          ++done;
        }
      }
    });
  }
  // A third of the way in, one server is killed outright, and started again a moment later.
  constexpr int kTotal = kClients * kAddressesEach * (kAddsEach + kListsEach);
  while (done < kTotal / 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(servers[1], SIGKILL);
  waitpid(servers[1], nullptr, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  servers[1] = startServer(1);
  for (auto& t : clients) t.join();
  EXPECT_TRUE(Healthy(ports[1]));

  // At most the requests the killed server had open fail: one per client.
  EXPECT_LE(failures.load(), kClients);
  LoopbackClient reader(front);
  ASSERT_EQ(reader.Get("/lb/" + kPublic + "/pipe/"), 200);
  std::map<std::string, long long> table;
  const std::regex line("([^|\n]+)\\|([0-9]+)\n");
  const std::string body = reader.Body();
  for (std::sregex_iterator it(body.begin(), body.end(), line), end; it != end; ++it)
    table[(*it)[1]] = std::stoll((*it)[2]);
  for (const auto& [name, score] : acknowledged) {
    ASSERT_TRUE(table.count(name)) << name << " not in\n" << body;
    EXPECT_GE(table[name], score) << name;  // an add whose reply was lost may stand above it
    EXPECT_LE(table[name], attempted[name]) << name;
  }

  // A client over its add limit is refused by every server, whichever it reaches.
  LoopbackClient spender(front, {.source = "127.0.99.1"});
  for (int i = 0; i < kAddBurst; ++i)
    EXPECT_EQ(spender.Get("/lb/" + kPrivate + "/add/spender/" + std::to_string(i)), 200);
  for (std::size_t i = 0; i < 3; ++i) {
    // Straight to each server, as the proxy would pass it on.
    LoopbackClient direct(ports[i]);
    EXPECT_EQ(direct.Get("/lb/" + kPrivate + "/add/spender/99", "X-Forwarded-For: 127.0.99.1\r\n"), 429)
        << "server " << i;
  }
  EXPECT_EQ(spender.Get("/lb/" + kPrivate + "/add/spender/99"), 429);
}

// HAProxy in mode tcp names each client in a PROXY protocol v2 header as it connects: the server
// reads it only from the proxy, and limits each client as itself.
TEST(ScaleOut, HaproxyInTcpModeNamesEachClientThroughTheProxyProtocol) {
  const TempFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  scores::ServerOptions o = TestOptions();
  o.sqlitePath = (scratch.path / "scores.sqlite").string();
  o.addsPerSecond = 0.001;
  o.addBurst = 1;
  o.trustProxies = {"127.0.0.1"};
  o.proxyProtocol = true;
  scores::ScoreServer server(o);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;

  const int front = FreePort();
  std::ofstream(scratch.path / "haproxy.cfg")
      << "global\n  maxconn 200\n  nbthread 2\n"
         "defaults\n  mode tcp\n  timeout connect 1s\n  timeout client 10s\n  timeout server 10s\n"
         "frontend table\n  bind 127.0.0.1:"
      << front << "\n  default_backend scores\nbackend scores\n  server s0 127.0.0.1:" << server.Port()
      << " send-proxy-v2\n";
  const pid_t haproxy = Launch({"/usr/sbin/haproxy", "-db", "-f", (scratch.path / "haproxy.cfg").string()},
                               {}, (scratch.path / "haproxy.log").string());
  struct Cleanup {
    pid_t pid;
    ~Cleanup() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } cleanup{haproxy};
  ASSERT_TRUE(Healthy(front)) << "haproxy";

  const auto add = [&](const std::string& source, const std::string& name) {
    LoopbackClient client(front, {.source = source});
    return client.Get("/lb/" + kPrivate + "/add/" + name + "/1");
  };
  EXPECT_EQ(add("127.0.77.1", "a"), 200);
  EXPECT_EQ(add("127.0.77.1", "b"), 429);
  EXPECT_EQ(add("127.0.77.2", "c"), 200);
  // Straight to the server, a client is not taken for the proxy.
  LoopbackClient direct(server.Port(), {.source = "127.0.77.3"});
  ASSERT_EQ(direct.Get("/lb/" + kPublic + "/pipe/"), 200);
  EXPECT_EQ(direct.Body(), "a|1\nc|1\n");
}

}  // namespace
}  // namespace scores_test
