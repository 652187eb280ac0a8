// The server's HTTP/1.1 front: event loops that accept, read and write every connection without
// blocking, so a slow or idle client costs a socket and a buffer but never a thread. A handler
// sees only complete request heads. The front refuses what it cannot frame: a request with a body
// (none of our routes takes one), a doubled or malformed Content-Length, Transfer-Encoding, a
// folded header; it answers and closes. Connections from a proxy may be told to begin with a
// PROXY protocol (version 2) header naming the client, which then stands as the peer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/Http.h"

namespace scores {

struct FrontLimits {
  std::size_t maxRequestLine = 8192;                  // 414 beyond
  std::size_t maxHead = 16384;                        // request line and headers; 431 beyond
  std::chrono::milliseconds requestDeadline{10'000};  // first byte to the head's end, however it trickles
  std::chrono::milliseconds keepAliveIdle{5'000};     // between requests, and from connect to a first byte
  std::chrono::milliseconds writeStall{10'000};       // a reply's bytes not taken for this long
  std::size_t keepAliveRequests = 100;
  int maxConnections = 10'000;       // all connections together; beyond, a 503 and close
  int maxConnectionsPerAddress = 0;  // 0: no cap; beyond, a 429 and close
  int loops = 4;                     // event loops, each handling its connections' requests
  int backlog = 1024;
};

struct FrontCounters {
  std::atomic<std::uint64_t> accepted{0};
  std::atomic<std::uint64_t> refusedBusy{0};  // over a connection cap
  std::atomic<std::uint64_t> malformed{0};    // 400, 414, 431 from the front
  std::atomic<std::uint64_t> timedOut{0};     // closed at a deadline
};

class HttpFront {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpReply&)>;
  // Each connection's address key for the per-address cap (e.g. an IPv6 /64); "" leaves the
  // connection out of the cap (a trusted proxy's).
  using AddressKey = std::function<std::string(const std::string&)>;
  // Whether a connection from this address must begin with a PROXY protocol v2 header; empty:
  // none does.
  using ProxyHeaderFrom = std::function<bool(const std::string&)>;

  HttpFront(FrontLimits limits, Handler handler, AddressKey key, ProxyHeaderFrom proxyHeaderFrom = {});
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds and listens (port 0: a free one). False with `error` set when it cannot.
  bool Listen(const std::string& host, int port, std::string& error);
  int Port() const { return port_; }
  // Starts the accept thread and the loops.
  void Start();
  // Stops accepting at once; connections between requests are closed, a request being read or
  // answered is finished (its reply says Connection: close) until `grace` has passed. Then every
  // connection is closed and the threads joined. Safe to call twice.
  void Stop(std::chrono::milliseconds grace);

  const FrontCounters& Counters() const { return counters_; }
  // Connections taken in and not yet closed. Only while started.
  int OpenConnections() const;

  struct Loop;
  struct AddressTable;

 private:
  void AcceptLoop();

  FrontLimits limits_;
  Handler handler_;
  AddressKey key_;
  ProxyHeaderFrom proxyHeaderFrom_;
  int listenFd_ = -1;
  int wakeFd_ = -1;  // wakes the accept thread on Stop
  int port_ = 0;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::unique_ptr<AddressTable> addresses_;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  bool started_ = false;
  FrontCounters counters_;
};

}  // namespace scores
