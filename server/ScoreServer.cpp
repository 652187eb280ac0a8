/*
 * Serves the score table over HTTP: Start checks the options, opens a store and runs httplib on a
 * thread of its own, and Stop takes this down again. Each accepted connection goes to
 * CappedServer, which counts it against its address and feeds its requests through a
 * CappedSocketStream that limits bytes and time. Parsed requests reach Impl::Handle, which charges
 * a rate limiter, checks the code and then adds an entry or calls List. Handlers run on several
 * threads at once, so the log, the cached list and the connection counts each have their own
 * mutex.
 */
#include "server/ScoreServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "server/Protocol.h"
#include "server/RateLimiter.h"
#include "server/ScoreStore.h"

namespace scores {

// The allowed characters need no escaping in a URL path, which matters because Handle compares the
// code exactly as it was sent.
bool IsPrivateCode(const std::string& code) {
  return code.size() == 44 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
         });
}

bool IsPublicCode(const std::string& code) {
  return code.size() == 24 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set when a request reached our handler; a request httplib answered itself (a malformed or
// oversized head) leaves the connection at an unknown point, so it is closed after the answer.
thread_local bool requestRouted = false;

// A connection's socket as httplib reads it, with three limits httplib itself lacks: a byte
// budget for each request (request line, headers and body together), a deadline for a whole
// request, so a client that trickles bytes cannot hold a thread for long, and a read buffer kept
// across the requests of a kept-alive connection.
class CappedSocketStream final : public httplib::Stream {
 public:
  CappedSocketStream(int sock, int ioTimeoutMs) : sock_(sock), ioTimeoutMs_(ioTimeoutMs) {}

  // Called before each request on the connection. The buffer is left alone, as it may already hold
  // the start of a request sent right behind the last one.
  void StartRequest(std::size_t budget, SteadyClock::time_point deadline) {
    budget_ = budget;
    deadline_ = deadline;
  }
  bool HasBuffered() const { return begin_ < end_; }
  bool BudgetSpent() const { return budget_ == 0; }

  bool is_readable() const override { return HasBuffered() || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  // Hands out at most what is buffered, so a call may return less than asked. The budget counts
  // bytes handed out rather than received, so bytes of a following request that came in with the
  // same recv are charged to that request. With a size of 500, a budget of 100 and 60 bytes
  // buffered, 60 are copied and a budget of 40 remains.
  ssize_t read(char* ptr, std::size_t size) override {
    if (budget_ == 0) return -1;
    size = std::min(size, budget_);
    if (!HasBuffered()) {
      if (!Wait(POLLIN)) return -1;
      ssize_t n;
      do {
        n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    budget_ -= n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  bool Wait(short events) const {
    int timeout = ioTimeoutMs_;
    if (events == POLLIN && deadline_ != SteadyClock::time_point{}) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - SteadyClock::now()).count();
      // With 2,300 ms left and an ioTimeoutMs_ of 5,000, poll is given 2,300. The lower bound
      // matters once the deadline has passed, since poll takes a negative timeout as "wait
      // forever".
      timeout = static_cast<int>(std::clamp<long long>(left, 0, timeout));
    }
    pollfd fd{sock_, events, 0};
    int rc;
    do {
      rc = ::poll(&fd, 1, timeout);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
  }

  template <typename Query>
  void Address(Query query, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (query(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(service);
    }
  }

  int sock_;
  int ioTimeoutMs_;
  std::size_t budget_ = 0;
  SteadyClock::time_point deadline_{};
  char buffer_[4096];
  // The unread bytes run from buffer_[begin_] up to but not including buffer_[end_]; the two are
  // equal when nothing is buffered.
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

struct ConnectionLimits {
  std::size_t maxRequestBytes;
  std::chrono::milliseconds requestDeadline{10'000};
  std::chrono::milliseconds keepAliveIdle{5'000};
  int ioTimeoutMs = 5'000;
  std::size_t keepAliveRequests = 100;
  int maxConnectionsPerAddress = 0;
};

class CappedServer final : public httplib::Server {
 public:
  explicit CappedServer(ConnectionLimits limits) : limits_(limits) {}

 private:
  // Runs a connection from accept to close on one worker thread and owns the socket: both branches
  // meet at the shutdown and close below. LeaveAddress is called only where EnterAddress returned
  // true, as a refused connection was never counted.
  bool process_and_close_socket(socket_t sock) override {
    CappedSocketStream stream(sock, limits_.ioTimeoutMs);
    std::string address;
    int port = 0;
    stream.get_remote_ip_and_port(address, port);
    address = RateLimitKey(address);
    if (!EnterAddress(address)) {
      // Said plainly, so the client reports a busy table rather than a dropped connection.
      static constexpr char kBusy[] =
          "HTTP/1.1 429 Too Many Requests\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      stream.write(kBusy, sizeof kBusy - 1);
    } else {
      for (std::size_t served = 0; served < limits_.keepAliveRequests; ++served) {
        if (served > 0 && !WaitForNextRequest(stream)) break;
        stream.StartRequest(limits_.maxRequestBytes, SteadyClock::now() + limits_.requestDeadline);
        bool closed = false;
        // Worker threads are reused, so a true left from an earlier request would hide that
        // httplib answered this one itself.
        requestRouted = false;
        const bool last = served + 1 == limits_.keepAliveRequests || svr_sock_ == INVALID_SOCKET;
        // A request cut off by its budget leaves the stream mid-request: nothing after it can be read.
        if (!process_request(stream, last, closed, nullptr) || closed || stream.BudgetSpent() ||
            !requestRouted)
          break;
      }
      LeaveAddress(address);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
  }

  // Waits in short slices so that Stop() is not held up by idle kept-alive connections.
  bool WaitForNextRequest(CappedSocketStream& stream) {
    const auto until = SteadyClock::now() + limits_.keepAliveIdle;
    while (svr_sock_ != INVALID_SOCKET && SteadyClock::now() < until) {
      // A request that came in together with the last one sits in the stream's buffer, where poll
      // on the socket cannot see it.
      if (stream.HasBuffered()) return true;
      pollfd fd{stream.socket(), POLLIN, 0};
      if (::poll(&fd, 1, 50) > 0) return true;
    }
    return false;
  }

  // A true result must be paired with one LeaveAddress. With a limit of 2, a third connection
  // finds a count of 2 and is refused until one of the others leaves.
  bool EnterAddress(const std::string& address) {
    if (limits_.maxConnectionsPerAddress <= 0) return true;
    std::lock_guard lock(connectionsMutex_);
    int& count = connections_[address];
    if (count >= limits_.maxConnectionsPerAddress) {
      if (count == 0) connections_.erase(address);
      return false;
    }
    ++count;
    return true;
  }
  void LeaveAddress(const std::string& address) {
    if (limits_.maxConnectionsPerAddress <= 0) return;
    std::lock_guard lock(connectionsMutex_);
    if (auto it = connections_.find(address); it != connections_.end() && --it->second <= 0)
      connections_.erase(it);
  }

  ConnectionLimits limits_;
  std::mutex connectionsMutex_;
  std::map<std::string, int> connections_;
};

// The parts of a request target "/lb/<code>/<rest>" that the protocol looks at.
struct Route {
  enum Kind { Unknown, Add, List } kind = Unknown;
  std::string_view code;
  std::string_view name;   // still escaped
  std::string_view score;  // as sent
};

// Splits without copying or unescaping, so the views in the result are good only as long as the
// target's text. "/lb/CODE/add/Ann+B/120/" gives Add with the name "Ann+B" and the score "120". A
// target that does not fit leaves kind at Unknown, though code may be set by then.
Route ParseTarget(std::string_view target) {
  Route route;
  if (const auto query = target.find('?'); query != std::string_view::npos) target = target.substr(0, query);
  constexpr std::string_view prefix = "/lb/";
  if (target.substr(0, prefix.size()) != prefix) return route;
  target.remove_prefix(prefix.size());
  const auto slash = target.find('/');
  if (slash == std::string_view::npos) return route;
  route.code = target.substr(0, slash);
  std::string_view rest = target.substr(slash + 1);
  if (rest == "pipe/" || rest == "pipe") {
    route.kind = Route::List;
  } else if (rest.substr(0, 4) == "add/") {
    rest.remove_prefix(4);
    const auto end = rest.find('/');
    if (end == std::string_view::npos) return route;
    route.name = rest.substr(0, end);
    route.score = rest.substr(end + 1);
    if (!route.score.empty() && route.score.back() == '/') route.score.remove_suffix(1);
    if (route.score.find('/') != std::string_view::npos) return route;
    route.kind = Route::Add;
  }
  return route;
}

}  // namespace

struct ScoreServer::Impl {
  explicit Impl(ServerOptions o)
      : options(std::move(o)),
        addLimiter(options.addsPerSecond, options.addBurst),
        listLimiter(options.listsPerSecond, options.listBurst) {}

  void Log(const std::string& line) {
    if (!options.log) return;
    std::lock_guard lock(logMutex);
    options.log(line);
  }

  void Reply(httplib::Response& res, int status, std::string body) {
    res.status = status;
    res.set_content(std::move(body), "text/plain; charset=utf-8");
  }

  // Behind a balancer every request comes from the balancer; it names the client last in
  // X-Forwarded-For. Only trusted when asked for, since a client can send the header itself.
  std::string ClientAddress(const httplib::Request& req) const {
    if (options.trustForwardedFor && req.has_header("X-Forwarded-For")) {
      std::string forwarded = req.get_header_value("X-Forwarded-For");
      const auto comma = forwarded.rfind(',');
      if (comma != std::string::npos) forwarded.erase(0, comma + 1);
      // When only spaces are left, find_first_not_of gives npos and erase clears the whole string,
      // so the connection's own address is used.
      forwarded.erase(0, forwarded.find_first_not_of(' '));
      if (!forwarded.empty()) return forwarded;
    }
    return req.remote_addr;
  }

  // A check that fails answers at once and ends the request, so the store gets only names and
  // scores that passed the rules. The limiter comes before the code checks, so requests with wrong
  // codes use up tokens too; unknown paths are charged to listLimiter.
  void Handle(const httplib::Request& req, httplib::Response& res) {
    requestRouted = true;
    const Route route = ParseTarget(req.target);
    if (req.method != "GET" && req.method != "HEAD") return Reply(res, 405, "only GET\n");
    RateLimiter& limiter = route.kind == Route::Add ? addLimiter : listLimiter;
    if (!limiter.Allow(RateLimitKey(ClientAddress(req)))) {
      res.set_header("Retry-After", "1");
      return Reply(res, 429, "too many requests\n");
    }
    if (route.kind == Route::Unknown) return Reply(res, 404, "not found\n");
    // Both codes are compared whatever the route, so the time taken does not tell which failed.
    const bool isPrivate = CodesEqual(route.code, options.privateCode);
    const bool isPublic = CodesEqual(route.code, options.publicCode);
    // A wrong code gets the same answer as an unknown path, so the reply does not tell the two
    // apart.
    if (route.kind == Route::Add ? !isPrivate : !isPublic) return Reply(res, 404, "not found\n");
    if (route.kind == Route::List) return List(res);

    // Decoding comes after the split at slashes and before the name rules: "A%2FB" stays one
    // segment and becomes "A/B", while "A%7CB" becomes "A|B" and is refused.
    const std::optional<std::string> name = DecodeFormEscaped(route.name);
    if (!name) return Reply(res, 400, "bad escaping in the name\n");
    if (const std::string problem = NameProblem(*name); !problem.empty())
      return Reply(res, 400, problem + "\n");
    const std::optional<long long> score = ParseScore(route.score, options.maxScore);
    if (!score)
      return Reply(res, 400,
                   "the score must be a whole number from 0 to " + std::to_string(options.maxScore) + "\n");
    std::string error;
    if (!store->Add(*name, *score, error)) {
      Log("store: " + error);
      return Reply(res, 503, "the table is unavailable\n");
    }
    Reply(res, 200, "OK\n");
  }

  // Asks the store for its version on each call and reuses the cached text while that is
  // unchanged. cacheMutex is not held while the store is read, so after a change several threads
  // may build the same list side by side, but none waits for another's query here.
  void List(httplib::Response& res) {
    std::string error;
    std::uint64_t version = 0;
    if (!store->Version(version, error)) {
      Log("store: " + error);
      return Reply(res, 503, "the table is unavailable\n");
    }
    {
      std::lock_guard lock(cacheMutex);
      if (cacheValid && cacheVersion == version) {
        res.status = 200;
        res.set_content(cacheBody, "text/plain; charset=utf-8");
        return;
      }
    }
    std::vector<Entry> entries;
    if (!store->Top(options.listSize, entries, error)) {
      Log("store: " + error);
      return Reply(res, 503, "the table is unavailable\n");
    }
    std::string body;
    body.reserve(entries.size() * 24);
    for (const Entry& entry : entries) {
      body += entry.name;
      body += '|';
      body += std::to_string(entry.score);
      body += '\n';
    }
    {
      // The version was read before the entries, so a change in between only costs a rebuild.
      std::lock_guard lock(cacheMutex);
      // Copied, because body is moved into the reply below. If version 7 was read and an add made
      // it 8 before Top ran, the newer text is kept under 7 and the next request builds it again.
      cacheBody = body;
      cacheVersion = version;
      cacheValid = true;
    }
    Reply(res, 200, std::move(body));
  }

  // Must stay ahead of the limiters: members are initialised in order of declaration, and the
  // limiters are built from options.
  ServerOptions options;
  RateLimiter addLimiter;
  RateLimiter listLimiter;
  std::unique_ptr<ScoreStore> store;
  std::unique_ptr<CappedServer> http;
  std::thread thread;
  int port = 0;
  std::mutex logMutex;
  std::mutex cacheMutex;
  bool cacheValid = false;
  std::uint64_t cacheVersion = 0;
  std::string cacheBody;
};

ScoreServer::ScoreServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

ScoreServer::~ScoreServer() {
  Stop();
}

bool ScoreServer::Start(std::string& error) {
  Impl& s = *impl_;
  const ServerOptions& o = s.options;
  if (s.http) {
    error = "the score server is already running";
    return false;
  }
  if (!IsPrivateCode(o.privateCode)) {
    error = "the private code must be 44 characters of A-Z a-z 0-9 - _";
    return false;
  }
  if (!IsPublicCode(o.publicCode)) {
    error = "the public code must be 24 lowercase hexadecimal digits";
    return false;
  }
  if (o.listSize < 1 || o.listSize > 10'000 || o.maxScore < 0 || o.threads < 1 || o.maxRequestBytes < 256 ||
      o.requestTimeoutMs < 1 || o.keepAliveIdleMs < 0 || o.port < 0 || o.port > 65535) {
    error = "a server setting is out of range";
    return false;
  }
  if (!o.postgresConninfo.empty()) {
    s.store = OpenPostgresStore(o.postgresConninfo, std::max(1, o.postgresConnections), error);
  } else if (!o.sqlitePath.empty()) {
    s.store = OpenSqliteStore(o.sqlitePath, error);
  } else {
    error = "no score store given (a SQLite file or a PostgreSQL connection string)";
  }
  if (!s.store) return false;

  // keepAliveRequests is not named here and so keeps its default of 100. A single wait is never
  // given longer than the whole request: a requestTimeoutMs of 2,000 gives an ioTimeoutMs of
  // 2,000, one of 10,000 gives 5,000.
  const ConnectionLimits limits{
      .maxRequestBytes = o.maxRequestBytes,
      .requestDeadline = std::chrono::milliseconds(o.requestTimeoutMs),
      .keepAliveIdle = std::chrono::milliseconds(o.keepAliveIdleMs),
      .ioTimeoutMs = std::min(5'000, o.requestTimeoutMs),
      .maxConnectionsPerAddress = o.trustForwardedFor ? 0 : o.maxConnectionsPerAddress};
  s.http = std::make_unique<CappedServer>(limits);
  const int threads = o.threads;
  // httplib takes ownership of the pool. A worker stays with its connection until that closes, so
  // this is also the number of connections served at a time.
  s.http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.http->set_tcp_nodelay(true);
  s.http->set_payload_max_length(1024);
  s.http->set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
    s.Handle(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  s.http->set_logger([&s](const httplib::Request& req, const httplib::Response& res) {
    s.Log(req.remote_addr + " " + LoggableTarget(req.method) + " " + LoggableTarget(req.target) + " " +
          std::to_string(res.status));
  });
  if (o.port == 0) {
    s.port = s.http->bind_to_any_port(o.host);
  } else {
    s.port = s.http->bind_to_port(o.host, o.port) ? o.port : -1;
  }
  // bind_to_any_port gives -1 on failure, and the other branch is made to match. What was opened
  // so far is released, so Start can be called again.
  if (s.port <= 0) {
    error = "cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " + std::strerror(errno);
    s.http.reset();
    s.store.reset();
    s.port = 0;
    return false;
  }
  s.thread = std::thread([&s] { s.http->listen_after_bind(); });
  // stop() only acts on a running server: wait until it runs, so a quick Stop() is never lost.
  for (int waited = 0; !s.http->is_running() && waited < 5000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int ScoreServer::Port() const {
  return impl_->http ? impl_->port : 0;
}

// The order matters. stop() invalidates the listening socket, which also ends the waits in
// WaitForNextRequest; the join then lasts until httplib has finished its workers. Only after that
// may the server and the store go, since a running handler uses both. A null http marks a stopped
// server, so a second call returns at once.
void ScoreServer::Stop() {
  Impl& s = *impl_;
  if (!s.http) return;
  s.http->stop();
  if (s.thread.joinable()) s.thread.join();
  s.http.reset();
  s.store.reset();
  s.port = 0;
}

}  // namespace scores
