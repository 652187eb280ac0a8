// The score server: speaks the online table's two requests (add and list) over HTTP, keeps one
// entry per name with its best score, and guards itself against abuse (constant-time code checks,
// name and score rules, per-address rate limits, capped request heads). The game runs it
// in-process through StartEmbedded when its config names no outside table; `sparkbot-scores`
// runs the same server on its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scores {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;                  // 0: a free port, see ScoreServer::Port()
  std::string sqlitePath;        // the SQLite store's file, used when postgresConninfo is empty
  std::string postgresConninfo;  // a libpq connection string; never logged
  std::string privateCode;       // 44 of A-Z a-z 0-9 - _ : adds entries
  std::string publicCode;        // 24 lowercase hex digits: lists them
  int listSize = 100;            // entries in a list reply
  long long maxScore = 10'000'000;
  // Token buckets per client address; a rate of 0 turns that limit off.
  double addsPerSecond = 0.5;
  double addBurst = 10;
  double listsPerSecond = 5;
  double listBurst = 30;
  // With a store that keeps rate-limit buckets (PostgreSQL), count in the store, so that every
  // server sharing it gives a client one limit between them.
  bool sharedRateLimits = true;
  // Proxies ("10.0.0.5", "10.0.0.0/24", "::1") whose X-Forwarded-For names the client: rate
  // limits count that client, and the proxies' own connections are not capped per address.
  std::vector<std::string> trustProxies;
  // Connections from those proxies begin with a PROXY protocol v2 header naming the client (as
  // HAProxy's send-proxy-v2 sends, in mode tcp); required from them, never read from others.
  bool proxyProtocol = false;
  // The older, looser form: every peer is a balancer and the last X-Forwarded-For entry is the
  // client. Only for servers that clients reach solely through one. Turns the per-address
  // connection cap off.
  bool trustForwardedFor = false;
  // Open connections per client address (an IPv6 client's /64); 0: no limit.
  int maxConnectionsPerAddress = 0;
  // Peers that may read GET /metrics (others get 404).
  std::vector<std::string> metricsFrom = {"127.0.0.0/8", "::1"};
  int maxConnections = 10'000;          // open connections in all; beyond, a 503 and close
  int threads = 16;                     // event loops; a slow or idle connection holds none of them
  std::size_t maxRequestBytes = 16384;  // request line and headers of one request (no body is taken)
  int requestTimeoutMs = 10'000;        // to read one whole request, however slowly it trickles
  int keepAliveIdleMs = 5'000;          // an idle kept-alive connection is closed after this
  int postgresConnections = 4;
  int shutdownGraceMs = 5'000;  // Stop() lets requests in flight finish for this long
  // A folder served beside the table (the game's browser build); empty: none.
  std::string webFolder;
  // Origins whose pages may read the table's replies (CORS); "*" for any.
  std::vector<std::string> allowOrigins;
  // Receives one line per request and per store error; codes are masked. Empty: no log.
  std::function<void(const std::string&)> log;
};

class ScoreServer {
 public:
  explicit ScoreServer(ServerOptions options);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Checks the options, opens the store, binds and starts serving on its own threads. On failure
  // returns false with the reason in `error` (no code in it) and nothing left running.
  bool Start(std::string& error);
  // The bound port once Start succeeded, else 0.
  int Port() const;
  // Stops serving and closes the store; safe to call twice. The destructor calls it.
  void Stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

struct EmbeddedScores {
  std::string webURL;  // "http://127.0.0.1:<port>/lb/"
  std::string privateCode;
  std::string publicCode;
  // Non-empty when something was mended on the way, e.g. a damaged codes file moved aside and
  // new codes made; meant for the game's log. Never holds a code.
  std::string notice;
};

// The game's table when its config names none: serves on 127.0.0.1 (a free port) with its store
// in <dataDir>/scores.sqlite. The codes are made at the first start from a secure random source
// and kept in <dataDir>/score-codes (mode 0600). A damaged codes file is moved aside, reported in
// `out.notice`, and new codes are made. Returns null with `error` set when it cannot start.
std::unique_ptr<ScoreServer> StartEmbedded(const std::filesystem::path& dataDir, EmbeddedScores& out,
                                           std::string& error);

// The formats the game checks its settings against.
bool IsPrivateCode(const std::string& code);
bool IsPublicCode(const std::string& code);

}  // namespace scores
