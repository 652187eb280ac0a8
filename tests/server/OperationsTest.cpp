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
#include "tests/server/LoopbackClient.h"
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
    scores::ServerOptions o = TestOptions();
    o.sqlitePath = (folder_ / "scores.sqlite").string();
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

// A PROXY protocol v2 header: `command` 0 LOCAL or 1 PROXY, `family` 0x11 TCP over IPv4, 0x21
// over IPv6; `addresses` the address block (and any TLVs) that follows.
std::string ProxyHeader(unsigned version, unsigned command, unsigned char family,
                        const std::string& addresses) {
  std::string header("\r\n\r\n\0\r\nQUIT\n", 12);
  header += static_cast<char>((version << 4) | command);
  header += static_cast<char>(family);
  header += static_cast<char>(addresses.size() >> 8);
  header += static_cast<char>(addresses.size() & 0xFF);
  return header + addresses;
}

// The address block of a TCP connection from `source` (IPv4 or IPv6) to the server's port.
std::string TcpAddresses(const std::string& source) {
  std::string block;
  unsigned char bytes[16];
  const bool v6 = source.find(':') != std::string::npos;
  inet_pton(v6 ? AF_INET6 : AF_INET, source.c_str(), bytes);
  const std::size_t size = v6 ? 16 : 4;
  block.append(reinterpret_cast<char*>(bytes), size);
  block.append(size, '\0');                     // the proxy's own address: not read
  block += std::string("\x13\x88\x1f\x90", 4);  // ports 5000 and 8080
  return block;
}

// Sends `bytes` from `source` in pieces of `piece` bytes, then reads the reply until the server
// closes.
std::string ExchangeFrom(const std::string& source, int port, const std::string& bytes,
                         std::size_t piece = std::string::npos) {
  const int sock = ConnectFrom(source, port);
  if (sock < 0) return "no connection";
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::string part = bytes.substr(at, piece);
    if (::send(sock, part.data(), part.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(part.size())) break;
    if (piece != std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string reply;
  char buffer[4096];
  pollfd fd{sock, POLLIN, 0};
  while (::poll(&fd, 1, 15'000) > 0) {
    const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(sock);
  return reply;
}

std::string AddRequest(const std::string& name, const std::string& extraHeaders = "") {
  return "GET /lb/" + kPrivate + "/add/" + name + "/1 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n" +
         extraHeaders + "\r\n";
}

TEST_F(PublicTable, APROXYHeaderFromATrustedProxyNamesTheClient) {
  scores::ServerOptions o = Options();
  o.addsPerSecond = 0.001;
  o.addBurst = 1;
  o.trustProxies = {"127.0.0.1"};
  o.proxyProtocol = true;
  o.maxConnectionsPerAddress = 1;
  const int port = Start(o);
  const auto add = [&](const std::string& header, const std::string& name, const std::string& extra = "",
                       std::size_t piece = std::string::npos) {
    return ExchangeFrom("127.0.0.1", port, header + AddRequest(name, extra), piece).substr(0, 12);
  };
  const std::string tlv("\x04\x00\x03xyz", 6);  // a NOOP TLV after the addresses, skipped
  const struct {
    std::string header, name, extra;
    std::size_t piece;
    const char* status;
  } cases[] = {
      {ProxyHeader(2, 1, 0x11, TcpAddresses("203.0.113.7")), "a", "", std::string::npos, "HTTP/1.1 200"},
      {ProxyHeader(2, 1, 0x11, TcpAddresses("203.0.113.7")), "b", "", std::string::npos, "HTTP/1.1 429"},
      // Byte by byte, the header and the request as they trickle in.
      {ProxyHeader(2, 1, 0x11, TcpAddresses("203.0.113.8")), "c", "", 1, "HTTP/1.1 200"},
      {ProxyHeader(2, 1, 0x21, TcpAddresses("2001:db8::7")), "d", "", std::string::npos, "HTTP/1.1 200"},
      {ProxyHeader(2, 1, 0x21, TcpAddresses("2001:db8::8")), "e", "", std::string::npos, "HTTP/1.1 429"},
      {ProxyHeader(2, 1, 0x11, TcpAddresses("198.51.100.1") + tlv), "f", "", std::string::npos,
       "HTTP/1.1 200"},
      // The client is not a trusted proxy: its own X-Forwarded-For is not believed.
      {ProxyHeader(2, 1, 0x11, TcpAddresses("198.51.100.2")), "g", "X-Forwarded-For: 10.1.1.1\r\n",
       std::string::npos, "HTTP/1.1 200"},
      {ProxyHeader(2, 1, 0x11, TcpAddresses("198.51.100.2")), "h", "X-Forwarded-For: 10.1.1.2\r\n",
       std::string::npos, "HTTP/1.1 429"},
      // LOCAL: the proxy speaks for itself, and counts as itself.
      {ProxyHeader(2, 0, 0x00, ""), "i", "", std::string::npos, "HTTP/1.1 200"},
      {ProxyHeader(2, 0, 0x11, TcpAddresses("203.0.113.99")), "j", "", std::string::npos, "HTTP/1.1 429"},
  };
  for (const auto& c : cases) EXPECT_EQ(add(c.header, c.name, c.extra, c.piece), c.status) << c.name;
  LoopbackClient reader(port, {.source = "127.0.0.2"});  // not the proxy: plain HTTP
  ASSERT_EQ(reader.Get("/lb/" + kPublic + "/pipe/"), 200);
  EXPECT_EQ(reader.Body(), "a|1\nc|1\nd|1\nf|1\ng|1\ni|1\n");

  // The client it names is held to its connection cap, the proxy itself is not.
  const int held = ConnectFrom("127.0.0.1", port);
  const std::string keptAlive = ProxyHeader(2, 1, 0x11, TcpAddresses("203.0.113.50")) + "GET /lb/" + kPublic +
                                "/pipe/ HTTP/1.1\r\nHost: t\r\n\r\n";
  ASSERT_EQ(::send(held, keptAlive.data(), keptAlive.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(keptAlive.size()));
  char buffer[4096];
  pollfd fd{held, POLLIN, 0};
  ASSERT_GT(::poll(&fd, 1, 15'000), 0);
  ASSERT_GT(::recv(held, buffer, sizeof buffer, 0), 0);  // answered and kept open
  EXPECT_EQ(
      ExchangeFrom("127.0.0.1", port,
                   ProxyHeader(2, 1, 0x11, TcpAddresses("203.0.113.50")) + "GET /healthz HTTP/1.1\r\n\r\n")
          .substr(0, 12),
      "HTTP/1.1 429");
  EXPECT_EQ(ExchangeFrom("127.0.0.1", port,
                         ProxyHeader(2, 1, 0x11, TcpAddresses("203.0.113.51")) +
                             "GET /healthz HTTP/1.1\r\nConnection: close\r\n\r\n")
                .substr(0, 12),
            "HTTP/1.1 200");
  ::close(held);
}

// From a trusted proxy every connection must open with a well-formed header naming a TCP client;
// from anyone else a header is not read as one. Each refusal is a 400 and stores nothing.
TEST_F(PublicTable, AMissingOrMalformedPROXYHeaderIsRefusedAndOnlyAProxyMaySendOne) {
  scores::ServerOptions o = Options();
  o.trustProxies = {"127.0.0.1"};
  o.proxyProtocol = true;
  const int port = Start(o);
  const std::string v4 = TcpAddresses("203.0.113.7");
  std::string badSignature = ProxyHeader(2, 1, 0x11, v4);
  badSignature[5] = 'x';
  const struct {
    const char* what;
    std::string source, bytes;
  } cases[] = {
      {"no header", "127.0.0.1", AddRequest("a")},
      {"the text form", "127.0.0.1", "PROXY TCP4 203.0.113.7 127.0.0.1 5000 8080\r\n" + AddRequest("b")},
      {"a wrong signature", "127.0.0.1", badSignature + AddRequest("c")},
      {"version 1 in binary", "127.0.0.1", ProxyHeader(1, 1, 0x11, v4) + AddRequest("d")},
      {"an unknown command", "127.0.0.1", ProxyHeader(2, 2, 0x11, v4) + AddRequest("e")},
      {"UDP", "127.0.0.1", ProxyHeader(2, 1, 0x12, v4) + AddRequest("f")},
      {"a Unix socket", "127.0.0.1", ProxyHeader(2, 1, 0x31, std::string(216, 'u')) + AddRequest("g")},
      {"PROXY with no family", "127.0.0.1", ProxyHeader(2, 1, 0x00, "") + AddRequest("h")},
      {"addresses cut short", "127.0.0.1", ProxyHeader(2, 1, 0x11, v4.substr(0, 8)) + AddRequest("i")},
      {"a length no proxy sends", "127.0.0.1",
       ProxyHeader(2, 1, 0x11, v4 + std::string(600, 'x')) + AddRequest("j")},
      {"a header from a client", "127.0.0.2", ProxyHeader(2, 1, 0x11, v4) + AddRequest("k")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExchangeFrom(c.source, port, c.bytes).substr(0, 12), "HTTP/1.1 400") << c.what;
  LoopbackClient reader(port, {.source = "127.0.0.2"});
  ASSERT_EQ(reader.Get("/lb/" + kPublic + "/pipe/"), 200);
  EXPECT_EQ(reader.Body(), "");
  EXPECT_EQ(ExchangeFrom("127.0.0.1", port, ProxyHeader(2, 1, 0x11, v4) + AddRequest("ok")).substr(0, 12),
            "HTTP/1.1 200");

  o.trustProxies.clear();  // the header is only ever read from a named proxy
  scores::ScoreServer unnamed(o);
  std::string error;
  EXPECT_FALSE(unnamed.Start(error));
  EXPECT_NE(error.find("trusted proxies"), std::string::npos) << error;
}

}  // namespace
}  // namespace scores_test
