/*
 * Runs score servers over a fresh SQLite or PostgreSQL store for the tests and talks to them over
 * loopback. SetUp makes a scratch folder, and a database when the case asks for PostgreSQL;
 * Options points a server at that store, Start runs it, and Add and List build request paths that
 * Get sends. The servers' log callback and LogLines share log_ under logMutex_. TearDown destroys
 * the servers before it removes the folder.
 */
#include "tests/server/ServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "tests/server/PgCluster.h"

namespace scores_test {

std::string FormEscape(const std::string& text) {
  static const std::string kEscaped = "&;:<>=?'/\\!#%+$,{}|^[]`@\"";
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Where char is signed, byte 0xC3 would be negative and the shift below would index before
    // kHex. As unsigned it gives 12 and 3, so "%c3".
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ') {
      out += '+';
    } else if (u < 0x21 || u > 0x7E || kEscaped.find(c) != std::string::npos) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sparkbot-server-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs the writable buffer. On failure path
  // stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

Reply Get(int port, const std::string& target) {
  httplib::Client client("127.0.0.1", port);
  client.set_url_encode(false);  // targets are sent exactly as the game escapes them
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  auto result = client.Get(target.c_str());
  if (!result) return {};
  return {result->status, result->body};
}

std::string RawExchange(int port, const std::string& request) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // The server may answer and close before all is sent; what it answered is what counts.
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buffer[4096];
    for (;;) {
      pollfd fd{sock, POLLIN, 0};
      // Waits at most 15 s for each piece, so a silent server ends the loop with what has come so
      // far instead of hanging the test.
      if (::poll(&fd, 1, 15'000) <= 0) break;
      const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(sock);
  return reply;
}

std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

void ServerOverStore::SetUp() {
  char pattern[] = "/tmp/sparkbot-scores-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  if (GetParam() == StoreKind::Postgres) {
    PgCluster* cluster = nullptr;
    std::string error;
    // A PostgreSQL that cannot start fails these cases: they never pass by being skipped.
    ASSERT_TRUE(PgCluster::Get(cluster, error)) << error;
    ASSERT_TRUE(cluster->NewDatabase(conninfo_, error)) << error;
  }
}

void ServerOverStore::TearDown() {
  // The servers' log callback points into this fixture and the SQLite file lies in folder_, so the
  // servers must be gone first.
  servers_.clear();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

scores::ServerOptions TestOptions() {
  scores::ServerOptions o;
  o.privateCode = kPrivate;
  o.publicCode = kPublic;
  o.addsPerSecond = 0;
  o.listsPerSecond = 0;
  o.threads = 2;
  return o;
}

scores::ServerOptions ServerOverStore::Options() {
  scores::ServerOptions o = TestOptions();
  if (GetParam() == StoreKind::Sqlite) {
    o.sqlitePath = (folder_ / "scores.sqlite").string();
  } else {
    o.postgresConninfo = conninfo_;
  }
  o.threads = 4;
  // The callback captures this, so a server started with these options must not outlive the
  // fixture.
  o.log = [this](const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_.push_back(line);
  };
  return o;
}

scores::ScoreServer& ServerOverStore::Start(scores::ServerOptions options) {
  auto server = std::make_unique<scores::ScoreServer>(std::move(options));
  std::string error;
  EXPECT_TRUE(server->Start(error)) << error;
  // Only the first server sets port_. Add and List take port 0 to mean that one, so a test that
  // starts more servers must name the others' ports.
  if (servers_.empty()) port_ = server->Port();
  servers_.push_back(std::move(server));
  return *servers_.back();
}

Reply ServerOverStore::Add(const std::string& name, long long score, int port) {
  return Get(port ? port : port_,
             "/lb/" + kPrivate + "/add/" + FormEscape(name) + "/" + std::to_string(score));
}

Reply ServerOverStore::List(int port) {
  return Get(port ? port : port_, "/lb/" + kPublic + "/pipe/");
}

std::vector<std::string> ServerOverStore::LogLines() {
  std::lock_guard lock(logMutex_);
  return log_;
}

}  // namespace scores_test
