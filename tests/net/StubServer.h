// A loopback HTTP server for tests and benchmarks: it listens on a free port of a loopback
// address, reads each request's head and hands the connection to a behaviour that writes
// whatever bytes the case needs (a proper reply, a trickle, a reply cut short, nothing at all).
// Every connection is closed after its behaviour returns.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stub {

class Server;

// What a behaviour gets: the connection and the request's target ("/lb/.../pipe/").
struct Exchange {
  Server& server;
  int fd;
  std::string target;
};

using Behaviour = std::function<void(Exchange&)>;

// Writes every byte unless the peer has gone; false then.
inline bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

inline std::string Head(int status, const std::string& reason, const std::string& extra = "") {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\n" + extra;
}

// A complete reply with a Content-Length.
inline void Reply(Exchange& x, int status, const std::string& body, const std::string& reason = "OK") {
  SendAll(x.fd, Head(status, reason, "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n") + body);
}

inline void Redirect(Exchange& x, const std::string& location, int status = 302) {
  SendAll(x.fd, Head(status, "Found", "Location: " + location + "\r\nContent-Length: 0\r\n\r\n"));
}

class Server {
 public:
  explicit Server(Behaviour behaviour, const char* address = "127.0.0.1") : behaviour_(std::move(behaviour)) {
    address_ = address;
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0) {
      ::close(listen_);
      listen_ = -1;
      return;
    }
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~Server() { Stop(); }

  void Stop() {
    if (stopping_.exchange(true)) return;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
    if (listen_ >= 0) ::close(listen_);
  }

  bool Listening() const { return listen_ >= 0; }
  int Port() const { return port_; }
  std::string Origin() const { return "http://" + address_ + ":" + std::to_string(port_); }
  std::string Url(const std::string& path = "/") const { return Origin() + path; }
  bool Stopping() const { return stopping_.load(); }

  std::vector<std::string> Targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  int Connections() const { return connections_.load(); }
  // Connections whose peer hung up while the behaviour still waited on it.
  int PeerHangups() const { return hangups_.load(); }

  // Waits up to `seconds` or until the server stops or the peer hangs up; true on a hang-up.
  bool WaitForHangup(int fd, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buffer[256];
    while (!Stopping() && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          ++hangups_;
          return true;
        }
      }
    }
    return false;
  }

 private:
  void AcceptLoop() {
    while (!Stopping()) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections_;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && !Stopping() && head.size() < 65536) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    if (head.find("\r\n\r\n") != std::string::npos) {
      const std::size_t s1 = head.find(' ');
      const std::size_t s2 = head.find(' ', s1 + 1);
      Exchange x{*this, fd, head.substr(s1 + 1, s2 - s1 - 1)};
      {
        std::lock_guard lock(mutex_);
        targets_.push_back(x.target);
      }
      behaviour_(x);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  Behaviour behaviour_;
  std::string address_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> hangups_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<std::string> targets_;
};

// A loopback port with nothing listening on it: connecting is refused.
inline int RefusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The fault servers the client has to survive, by name.
namespace faults {

// Accepts, reads the request and says nothing until the client gives up.
inline void NeverAnswers(Exchange& x) {
  x.server.WaitForHangup(x.fd, 60);
}

// A promised body of 100 bytes, sent one byte a second.
inline void Trickles(Exchange& x) {
  if (!SendAll(x.fd, Head(200, "OK", "Content-Length: 100\r\n\r\n"))) return;
  for (int i = 0; i < 100 && !x.server.Stopping(); ++i) {
    if (!SendAll(x.fd, "x")) return;
    if (x.server.WaitForHangup(x.fd, 1.0)) return;
  }
}

// Ten megabytes, announced, or streamed with no length until the connection closes.
inline void HugeBody(Exchange& x, bool announced) {
  constexpr std::size_t kTotal = 10 * 1024 * 1024;
  const std::string head = announced
                               ? Head(200, "OK", "Content-Length: " + std::to_string(kTotal) + "\r\n\r\n")
                               : Head(200, "OK", "\r\n");
  if (!SendAll(x.fd, head)) return;
  const std::string chunk(64 * 1024, 'a');
  for (std::size_t sent = 0; sent < kTotal && !x.server.Stopping(); sent += chunk.size()) {
    if (!SendAll(x.fd, chunk)) return;
  }
}

// Promises 100 bytes, sends 10 and hangs up.
inline void ClosesMidReply(Exchange& x) {
  SendAll(x.fd, Head(200, "OK", "Content-Length: 100\r\n\r\n") + "0123456789");
}

}  // namespace faults

}  // namespace stub
