// Running a table for the public: the client address behind trusted proxies, health and metrics,
// and clients that try to hold the server or slip past its framing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "server/Addresses.h"
#include "tests/server/ServerFixture.h"

namespace scores_test {
namespace {

TEST(AddressRanges, AddressesFallInsideTheirRangesOnly) {
  const struct {
    const char* range;
    const char* address;
    bool inside;
  } cases[] = {
      {"10.0.0.0/8", "10.200.3.4", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"10.0.0.0/8", "::ffff:10.1.2.3", true},  // as a dual-stack socket names it
      {"192.168.1.7", "192.168.1.7", true},
      {"192.168.1.7", "192.168.1.8", false},
      {"192.168.1.0/31", "192.168.1.1", true},
      {"192.168.1.0/31", "192.168.1.2", false},
      {"0.0.0.0/0", "203.0.113.9", true},
      {"0.0.0.0/0", "2001:db8::1", false},
      {"2001:db8::/32", "2001:db8:ffff::1", true},
      {"2001:db8::/32", "2001:db9::1", false},
      {"::1", "::1", true},
      {"::1", "127.0.0.1", false},
      {"10.0.0.0/8", "not an address", false},
  };
  for (const auto& c : cases) {
    scores::AddressRange range;
    ASSERT_TRUE(scores::ParseRange(c.range, range)) << c.range;
    EXPECT_EQ(scores::InRanges(c.address, {range}), c.inside) << c.range << " " << c.address;
  }
  scores::AddressRange range;
  for (const char* bad :
       {"", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/x", "::/129", "host.example", "10.0.0.0/8/8"})
    EXPECT_FALSE(scores::ParseRange(bad, range)) << bad;
}

TEST(AddressRanges, TheClientIsTheFirstUntrustedHopFromTheRight) {
  std::vector<scores::AddressRange> trusted(2);
  ASSERT_TRUE(scores::ParseRange("127.0.0.1", trusted[0]));
  ASSERT_TRUE(scores::ParseRange("10.0.0.0/8", trusted[1]));
  const struct {
    const char* peer;
    const char* forwarded;
    const char* client;
  } cases[] = {
      {"127.0.0.1", "203.0.113.7", "203.0.113.7"},
      {"127.0.0.1", "198.51.100.1, 203.0.113.7", "203.0.113.7"},  // what the client wrote is ignored
      {"127.0.0.1", "203.0.113.7, 10.1.1.1", "203.0.113.7"},      // through a second trusted proxy
      {"127.0.0.1", "10.1.1.1", "10.1.1.1"},                      // only trusted hops: the farthest
      {"127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7, garbage", "127.0.0.1"},
      {"127.0.0.1", "2001:db8::5", "2001:db8::5"},
      {"198.51.100.9", "203.0.113.7", "198.51.100.9"},  // an untrusted peer's header is its own word
  };
  for (const auto& c : cases)
    EXPECT_EQ(scores::ClientBehindProxies(c.peer, c.forwarded, trusted), c.client)
        << c.peer << " " << c.forwarded;
}

// A server over a scratch SQLite store, with the options a case sets.
class PublicTable : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sparkbot-public-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(folder_);
  }
  scores::ServerOptions Options() const {
    scores::ServerOptions o;
    o.sqlitePath = (folder_ / "scores.sqlite").string();
    o.privateCode = kPrivate;
    o.publicCode = kPublic;
    o.addsPerSecond = 0;
    o.listsPerSecond = 0;
    o.threads = 2;
    return o;
  }
  int Start(const scores::ServerOptions& o) {
    server_ = std::make_unique<scores::ScoreServer>(o);
    std::string error;
    EXPECT_TRUE(server_->Start(error)) << error;
    return server_->Port();
  }
  static int AddAs(int port, const std::string& forwarded, const std::string& name) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers;
    if (!forwarded.empty()) headers.emplace("X-Forwarded-For", forwarded);
    const auto res = client.Get(("/lb/" + kPrivate + "/add/" + name + "/1").c_str(), headers);
    return res ? res->status : 0;
  }

  std::filesystem::path folder_;
  std::unique_ptr<scores::ScoreServer> server_;
};

TEST_F(PublicTable, RateLimitsCountTheClientATrustedProxyNames) {
  scores::ServerOptions o = Options();
  o.addsPerSecond = 0.001;
  o.addBurst = 1;
  o.trustProxies = {"127.0.0.1"};
  const int port = Start(o);
  EXPECT_EQ(AddAs(port, "203.0.113.7", "a"), 200);
  EXPECT_EQ(AddAs(port, "203.0.113.7", "b"), 429);
  EXPECT_EQ(AddAs(port, "203.0.113.8", "c"), 200);
  // A client that writes a header of its own still counts as itself.
  EXPECT_EQ(AddAs(port, "198.51.100.1, 203.0.113.8", "d"), 429);
  EXPECT_EQ(AddAs(port, "", "e"), 200);  // the proxy's own request
  EXPECT_EQ(AddAs(port, "", "f"), 429);
}

TEST_F(PublicTable, AnUntrustedPeersForwardedForIsIgnored) {
  scores::ServerOptions o = Options();
  o.addsPerSecond = 0.001;
  o.addBurst = 1;
  o.trustProxies = {"10.0.0.0/8"};
  const int port = Start(o);
  EXPECT_EQ(AddAs(port, "203.0.113.7", "a"), 200);
  EXPECT_EQ(AddAs(port, "203.0.113.8", "b"), 429);  // both are 127.0.0.1
}

TEST_F(PublicTable, HealthFollowsTheStoreAndMetricsCountWhatWasAnswered) {
  scores::ServerOptions o = Options();
  o.listsPerSecond = 0.001;
  o.listBurst = 2;
  const int port = Start(o);
  EXPECT_EQ(Get(port, "/healthz").status, 200);
  EXPECT_EQ(Get(port, "/lb/" + kPrivate + "/add/ann/5").status, 200);
  EXPECT_EQ(Get(port, "/lb/" + kPrivate + "/add/ann/x").status, 400);
  for (int i = 0; i < 3; ++i) Get(port, "/lb/" + kPublic + "/pipe/");  // the third is over the limit
  EXPECT_EQ(RawExchange(port, "GET /lb/" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n").substr(0, 12),
            "HTTP/1.1 414");

  const Reply metrics = Get(port, "/metrics");
  ASSERT_EQ(metrics.status, 200);
  const struct {
    const char* line;
  } expected[] = {
      {"sparkbot_scores_requests_total{route=\"add\",status=\"200\"} 1"},
      {"sparkbot_scores_requests_total{route=\"add\",status=\"400\"} 1"},
      {"sparkbot_scores_requests_total{route=\"list\",status=\"200\"} 2"},
      {"sparkbot_scores_requests_total{route=\"list\",status=\"429\"} 1"},
      {"sparkbot_scores_requests_total{route=\"healthz\",status=\"200\"} 1"},
      {"sparkbot_scores_rate_limited_total{route=\"list\"} 1"},
      {"sparkbot_scores_request_duration_seconds_count{route=\"list\"} 3"},
      {"sparkbot_scores_request_duration_seconds_bucket{route=\"add\",le=\"+Inf\"} 2"},
      {"sparkbot_scores_requests_malformed_total 1"},
      {"sparkbot_scores_store_errors_total 0"},
  };
  for (const auto& e : expected)
    EXPECT_NE(metrics.body.find(std::string(e.line) + "\n"), std::string::npos) << e.line << "\n"
                                                                                << metrics.body;
  // Every sample line is "name{labels} number", as a scraper reads it.
  const std::regex sample(R"(^[a-z_]+(\{[a-z]+="[^"]*"(,[a-z]+="[^"]*")*\})? [0-9.]+$)");
  std::size_t at = 0;
  while (at < metrics.body.size()) {
    const std::size_t end = metrics.body.find('\n', at);
    const std::string line = metrics.body.substr(at, end - at);
    at = end + 1;
    if (line.rfind("# ", 0) != 0) {
      EXPECT_TRUE(std::regex_match(line, sample)) << line;
    }
  }

  // A table the store cannot read makes the server unhealthy, and counted so.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_ / "scores.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE scores", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(Get(port, "/healthz").status, 503);
  EXPECT_NE(Get(port, "/metrics").body.find("sparkbot_scores_store_errors_total 1\n"), std::string::npos);
}

TEST_F(PublicTable, MetricsAreShownOnlyToTheirReaders) {
  scores::ServerOptions o = Options();
  o.metricsFrom = {"10.0.0.0/8"};
  const int port = Start(o);
  EXPECT_EQ(Get(port, "/metrics").status, 404);
  EXPECT_EQ(Get(port, "/healthz").status, 200);
}

// A socket to the server from a source address of our choosing on loopback.
int ConnectFrom(const std::string& source, int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

TEST_F(PublicTable, SlowAndIdleClientsFromManyAddressesDoNotStallAWellFormedOne) {
  scores::ServerOptions o = Options();
  o.threads = 2;
  o.maxConnectionsPerAddress = 8;
  const int port = Start(o);
  ASSERT_EQ(Get(port, "/lb/" + kPrivate + "/add/ann/5").status, 200);

  // 200 connections from 40 addresses: a third silent, a third trickling a head a byte at a
  // time, a third kept alive with a whole request now and then.
  std::vector<int> attackers;
  for (int i = 0; i < 200; ++i) {
    const int sock = ConnectFrom("127.0.3." + std::to_string(1 + i % 40), port);
    ASSERT_GE(sock, 0) << i;
    attackers.push_back(sock);
  }
  const std::string head = "GET /lb/" + kPublic + "/pipe/ HTTP/1.1\r\nHost: x\r\n";
  std::atomic<bool> done{false};
  std::thread attack([&] {
    std::size_t step = 0;
    while (!done) {
      for (std::size_t i = 0; i < attackers.size(); ++i) {
        if (i % 3 == 1) {
          const char c = head[step % head.size()];
          ::send(attackers[i], &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        } else if (i % 3 == 2 && step % 20 == 0) {
          const std::string whole = head + "\r\n";
          ::send(attackers[i], whole.data(), whole.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          char sink[4096];
          while (::recv(attackers[i], sink, sizeof sink, MSG_DONTWAIT) > 0) {
          }
        }
      }
      ++step;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  int served = 0;
  for (int i = 0; i < 50; ++i) served += Get(port, "/lb/" + kPublic + "/pipe/").body == "ann|5\n";
  done = true;
  attack.join();
  for (const int sock : attackers) ::close(sock);
  EXPECT_EQ(served, 50);
}

TEST_F(PublicTable, AnAddressCannotOpenMoreThanItsCapEvenWithoutSendingAByte) {
  scores::ServerOptions o = Options();
  o.maxConnectionsPerAddress = 3;
  const int port = Start(o);
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) held.push_back(ConnectFrom("127.0.4.1", port));
  const int over = ConnectFrom("127.0.4.1", port);
  ASSERT_GE(over, 0);
  std::string reply;
  char buffer[512];
  pollfd fd{over, POLLIN, 0};
  while (::poll(&fd, 1, 5000) > 0) {
    const ssize_t n = ::recv(over, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 429") << reply;
  EXPECT_EQ(Get(port, "/healthz").status, 200);  // another address is served
  for (const int sock : held) ::close(sock);
  ::close(over);
}

}  // namespace
}  // namespace scores_test
