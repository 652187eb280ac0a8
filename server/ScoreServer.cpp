#include "server/ScoreServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "server/Addresses.h"
#include "server/HttpFront.h"
#include "server/Metrics.h"
#include "server/Protocol.h"
#include "server/RateLimiter.h"
#include "server/ScoreStore.h"
#include "server/StaticSite.h"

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

  static void Reply(HttpReply& res, int status, std::string body) { res.Text(status, std::move(body)); }

  // Behind proxies every request comes from a proxy, which names the client in X-Forwarded-For.
  // The header is read only from trusted peers, since a client can send it itself.
  std::string ClientAddress(const HttpRequest& req) const {
    if (!proxies.empty()) {
      std::string forwarded;
      for (const auto& [name, value] : req.headers) {
        if (!EqualsIgnoringCase(name, "X-Forwarded-For")) continue;
        if (!forwarded.empty()) forwarded += ',';
        forwarded += value;
      }
      return ClientBehindProxies(req.remoteAddress, forwarded, proxies);
    }
    if (options.trustForwardedFor && req.HasHeader("X-Forwarded-For")) {
      // The older, looser setting: every peer is a balancer, and it names the client last.
      std::string forwarded(req.Header("X-Forwarded-For"));
      const auto comma = forwarded.rfind(',');
      if (comma != std::string::npos) forwarded.erase(0, comma + 1);
      forwarded.erase(0, forwarded.find_first_not_of(' '));
      if (!forwarded.empty()) return forwarded;
    }
    return req.remoteAddress;
  }

  // Takes a token for the client from the add or the list bucket. With a store that keeps
  // buckets (PostgreSQL) every server sharing it counts into the same one; this server's own
  // bucket is asked first, so a client already over the limit here costs the store nothing.
  bool Allowed(bool add, const std::string& client) {
    RateLimiter& limiter = add ? addLimiter : listLimiter;
    const std::string key = RateLimitKey(client);
    if (!limiter.Allow(key)) return false;
    const double rate = add ? options.addsPerSecond : options.listsPerSecond;
    if (rate <= 0 || !options.sharedRateLimits) return true;
    std::string error;
    switch (store->TakeToken((add ? "add " : "list ") + key, rate, add ? options.addBurst : options.listBurst,
                             error)) {
      case ScoreStore::Token::Refused:
        return false;
      case ScoreStore::Token::Failed:
        // The request goes on to the store, which answers 503 itself when it is down.
        metrics.storeErrors.fetch_add(1, std::memory_order_relaxed);
        Log("store: " + error);
        return true;
      default:
        break;
    }
    PruneBuckets();
    return true;
  }

  // Once a minute, buckets that are full again are dropped from the store.
  void PruneBuckets() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    auto last = lastPrune.load(std::memory_order_relaxed);
    constexpr auto kMinute =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::minutes(1)).count();
    if (now - last < kMinute || !lastPrune.compare_exchange_strong(last, now)) return;
    const double refill =
        std::max(options.addsPerSecond > 0 ? options.addBurst / options.addsPerSecond : 0.0,
                 options.listsPerSecond > 0 ? options.listBurst / options.listsPerSecond : 0.0);
    store->PruneTokens(refill + 1);
  }

  // The origin to name in Access-Control-Allow-Origin, or "" when the request's is not allowed.
  std::string AllowedOrigin(const HttpRequest& req) const {
    const std::string_view origin = req.Header("Origin");
    if (origin.empty()) return {};
    for (const std::string& allowed : options.allowOrigins) {
      if (allowed == "*") return "*";
      if (allowed == origin) return std::string(origin);
    }
    return {};
  }

  void Serve(const HttpRequest& req, HttpReply& res) {
    const auto begin = std::chrono::steady_clock::now();
    const std::string_view path = std::string_view(req.target).substr(0, req.target.find('?'));
    Metrics::Route kind = Metrics::Other;
    if (path == "/healthz") {
      kind = Metrics::Health;
      Health(req, res);
    } else if (path == "/metrics") {
      kind = Metrics::MetricsPage;
      ShowMetrics(req, res);
    } else if (req.target.rfind("/lb/", 0) != 0 && site) {
      kind = Metrics::Static;
      site->Serve(req, res);
    } else {
      const Route route = ParseTarget(req.target);
      kind = route.kind == Route::Add    ? Metrics::Add
             : route.kind == Route::List ? Metrics::List
                                         : Metrics::Other;
      Api(req, route, res);
      if (const std::string origin = AllowedOrigin(req); !origin.empty()) {
        res.Set("Access-Control-Allow-Origin", origin);
        if (origin != "*") res.Set("Vary", "Origin");
      }
    }
    metrics.Count(kind, res.status, std::chrono::steady_clock::now() - begin);
    if (options.log)
      Log(req.remoteAddress + " " + LoggableTarget(req.method) + " " + LoggableTarget(req.target) + " " +
          std::to_string(res.status));
  }

  // Whether this server can answer: its store reads the table.
  void Health(const HttpRequest& req, HttpReply& res) {
    if (req.method != "GET" && req.method != "HEAD") {
      res.Set("Allow", "GET, HEAD");
      return Reply(res, 405, "only GET\n");
    }
    std::vector<Entry> best;
    std::string error;
    if (!store->Top(1, best, error)) {
      metrics.storeErrors.fetch_add(1, std::memory_order_relaxed);
      Log("store: " + error);
      return Reply(res, 503, "the store does not answer\n");
    }
    res.Set("Cache-Control", "no-store");
    Reply(res, 200, "ok\n");
  }

  // The counters in the Prometheus text format, for the peers allowed to read them.
  void ShowMetrics(const HttpRequest& req, HttpReply& res) {
    if (!InRanges(req.remoteAddress, metricsReaders)) return Reply(res, 404, "not found\n");
    res.status = 200;
    res.body = metrics.Text(http.get());
    res.Set("Content-Type", "text/plain; version=0.0.4; charset=utf-8");
    res.Set("Cache-Control", "no-store");
  }

  void Api(const HttpRequest& req, const Route& route, HttpReply& res) {
    if (req.method == "OPTIONS" && !AllowedOrigin(req).empty()) {
      // A preflight from an allowed origin; the table's requests are plain GETs.
      res.status = 204;
      res.Set("Access-Control-Allow-Methods", "GET, HEAD");
      res.Set("Access-Control-Max-Age", "600");
      return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      res.Set("Allow", "GET, HEAD");
      return Reply(res, 405, "only GET\n");
    }
    if (!Allowed(route.kind == Route::Add, ClientAddress(req))) {
      metrics.rateLimited[route.kind == Route::Add ? 0 : 1].fetch_add(1, std::memory_order_relaxed);
      res.Set("Retry-After", "1");
      return Reply(res, 429, "too many requests\n");
    }
    if (route.kind == Route::Unknown) return Reply(res, 404, "not found\n");
    // Both codes are compared whatever the route, so the time taken does not tell which failed.
    const bool isPrivate = CodesEqual(route.code, options.privateCode);
    const bool isPublic = CodesEqual(route.code, options.publicCode);
    if (route.kind == Route::Add ? !isPrivate : !isPublic) return Reply(res, 404, "not found\n");
    if (route.kind == Route::List) return List(res);

    const std::optional<std::string> name = DecodeFormEscaped(route.name);
    if (!name) return Reply(res, 400, "bad escaping in the name\n");
    if (const std::string problem = NameProblem(*name); !problem.empty())
      return Reply(res, 400, problem + "\n");
    const std::optional<long long> score = ParseScore(route.score, options.maxScore);
    if (!score)
      return Reply(res, 400,
                   "the score must be a whole number from 0 to " + std::to_string(options.maxScore) + "\n");
    std::string error;
    if (!store->Add(*name, *score, error)) return StoreFailed(res, error);
    Reply(res, 200, "OK\n");
  }

  // Each event loop keeps its own copy of the last list reply, checked against the version its
  // own store connection reads: lists on different loops share no lock. A loop's thread serves
  // one server, over one store, for as long as it runs, so its copy needs no other owner.
  struct ListCache {
    std::uint64_t version = 0;
    std::shared_ptr<const std::string> body;
  };

  void List(HttpReply& res) {
    thread_local ListCache cache;
    std::string error;
    std::uint64_t version = 0;
    if (!store->Version(version, error)) return StoreFailed(res, error);
    res.Set("Content-Type", "text/plain; charset=utf-8");
    if (cache.body && cache.version == version) {
      res.sharedBody = cache.body;
      return;
    }
    std::vector<Entry> entries;
    if (!store->Top(options.listSize, entries, error)) {
      res.headers.clear();
      return StoreFailed(res, error);
    }
    auto body = std::make_shared<std::string>();
    body->reserve(entries.size() * 24);
    for (const Entry& entry : entries) {
      *body += entry.name;
      *body += '|';
      *body += std::to_string(entry.score);
      *body += '\n';
    }
    // The version was read before the entries, so a change in between only costs a rebuild.
    cache = {version, body};
    res.sharedBody = std::move(body);
  }

  void StoreFailed(HttpReply& res, const std::string& error) {
    metrics.storeErrors.fetch_add(1, std::memory_order_relaxed);
    Log("store: " + error);
    Reply(res, 503, "the table is unavailable\n");
  }

  ServerOptions options;
  RateLimiter addLimiter;
  RateLimiter listLimiter;
  std::unique_ptr<ScoreStore> store;
  std::unique_ptr<StaticSite> site;
  std::unique_ptr<HttpFront> http;
  std::mutex logMutex;
  std::vector<AddressRange> proxies;
  std::vector<AddressRange> metricsReaders;
  std::atomic<std::chrono::steady_clock::rep> lastPrune{0};
  Metrics metrics;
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
      o.requestTimeoutMs < 1 || o.keepAliveIdleMs < 0 || o.port < 0 || o.port > 65535 ||
      o.maxConnections < 1) {
    error = "a server setting is out of range";
    return false;
  }
  s.proxies.clear();
  s.metricsReaders.clear();
  for (const auto& [texts, ranges, what] :
       {std::tuple{&o.trustProxies, &s.proxies, "trusted proxy"},
        std::tuple{&o.metricsFrom, &s.metricsReaders, "metrics reader"}}) {
    for (const std::string& text : *texts) {
      AddressRange range;
      if (!ParseRange(text, range)) {
        error = std::string("not an address or address/bits for a ") + what + ": \"" + text + "\"";
        return false;
      }
      ranges->push_back(range);
    }
  }
  if (o.proxyProtocol && s.proxies.empty()) {
    error = "the PROXY protocol is read only from trusted proxies: name them";
    return false;
  }
  if (!o.webFolder.empty()) {
    s.site = std::make_unique<StaticSite>();
    if (!s.site->Open(o.webFolder, error)) {
      s.site.reset();
      return false;
    }
  }
  if (!o.postgresConninfo.empty()) {
    s.store = OpenPostgresStore(o.postgresConninfo, std::max(1, o.postgresConnections), error);
  } else if (!o.sqlitePath.empty()) {
    s.store = OpenSqliteStore(o.sqlitePath, error);
  } else {
    error = "no score store given (a SQLite file or a PostgreSQL connection string)";
  }
  if (!s.store) {
    s.site.reset();
    return false;
  }

  FrontLimits limits;
  limits.maxHead = o.maxRequestBytes;
  limits.maxRequestLine = std::min<std::size_t>(8192, o.maxRequestBytes);
  limits.requestDeadline = std::chrono::milliseconds(o.requestTimeoutMs);
  limits.keepAliveIdle = std::chrono::milliseconds(o.keepAliveIdleMs);
  limits.writeStall = std::chrono::milliseconds(std::max(o.requestTimeoutMs, 10'000));
  limits.maxConnections = o.maxConnections;
  limits.maxConnectionsPerAddress = o.trustForwardedFor ? 0 : o.maxConnectionsPerAddress;
  limits.loops = o.threads;
  s.http = std::make_unique<HttpFront>(
      limits, [&s](const HttpRequest& req, HttpReply& res) { s.Serve(req, res); },
      [&s](const std::string& address) {
        // A trusted proxy's connections carry many clients: they are not capped per address.
        return InRanges(address, s.proxies) ? std::string() : RateLimitKey(address);
      },
      o.proxyProtocol ? HttpFront::ProxyHeaderFrom(
                            [&s](const std::string& address) { return InRanges(address, s.proxies); })
                      : HttpFront::ProxyHeaderFrom());
  if (!s.http->Listen(o.host, o.port, error)) {
    s.http.reset();
    s.store.reset();
    s.site.reset();
    return false;
  }
  s.http->Start();
  return true;
}

int ScoreServer::Port() const {
  return impl_->http ? impl_->http->Port() : 0;
}

void ScoreServer::Stop() {
  Impl& s = *impl_;
  if (!s.http) return;
  s.http->Stop(std::chrono::milliseconds(s.options.shutdownGraceMs));
  s.http.reset();
  s.store.reset();
  s.site.reset();
}

}  // namespace scores
