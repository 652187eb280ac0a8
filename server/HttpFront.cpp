/*
 * Serves HTTP/1.x over non-blocking sockets with one accepting thread and one or more epoll
 * threads. The accepting thread applies the connection caps and hands each connection to the least
 * loaded loop through a locked inbox; from then on only that loop's thread touches it. A loop
 * buffers bytes, parses heads, runs the handler on its own thread and writes the reply, one
 * request at a time per connection. Listen must succeed before Start, and Stop ends accepting
 * before it ends the loops. The per-address table, the counters and the stop flags are shared
 * between threads.
 */
#include "server/HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace scores {

// Folds only the ASCII letters, so the result does not depend on the process locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The view points into this request's own headers and is valid only while they are unchanged. A
// header sent with an empty value looks the same as a missing one here; HasHeader tells them
// apart.
std::string_view HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoringCase(key, name)) return value;
  return {};
}

bool HttpRequest::HasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return EqualsIgnoringCase(header.first, name); });
}

const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Unknown";
  }
}

namespace {

using Clock = std::chrono::steady_clock;

// The characters a method or a header name may consist of. Space, tab and colon are not among
// them, which is how ParseHead catches folded lines and a space before the colon.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Whether a comma-separated header value holds `token` (any letter case).
bool HasToken(std::string_view value, std::string_view token) {
  // Items are compared whole after trimming: "Keep-Alive, Upgrade" holds "keep-alive", while
  // "closed" does not hold "close".
  while (!value.empty()) {
    const auto comma = value.find(',');
    std::string_view item = value.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (EqualsIgnoringCase(item, token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Shared by both parsers. Incomplete means the bytes stay buffered until more arrive; every value
// but Ok and Incomplete ends in a refusal that closes the connection.
enum class Parsed { Incomplete, Ok, Bad, LineTooLong, HeadTooLarge };

struct Head {
  HttpRequest request;
  bool http10 = false;
  std::size_t length = 0;  // bytes of the head, final blank line included
};

// Works on the whole buffer and starts afresh each time more bytes arrive, so it consumes nothing
// itself; the caller removes `head.length` bytes after Ok. The limits are also checked while the
// head is incomplete, so a client that never ends a line cannot make the buffer grow without
// bound. `why` is set only for Bad.
Parsed ParseHead(std::string_view in, const FrontLimits& limits, Head& head, std::string& why) {
  const std::size_t lineEnd = in.find("\r\n");
  if (lineEnd == std::string_view::npos)
    return in.size() > limits.maxRequestLine ? Parsed::LineTooLong : Parsed::Incomplete;
  if (lineEnd > limits.maxRequestLine) return Parsed::LineTooLong;
  const std::size_t headEnd = in.find("\r\n\r\n", lineEnd);
  if (headEnd == std::string_view::npos)
    return in.size() > limits.maxHead ? Parsed::HeadTooLarge : Parsed::Incomplete;
  if (headEnd + 4 > limits.maxHead) return Parsed::HeadTooLarge;
  // For "GET / HTTP/1.1\r\n\r\n" both searches stop at 14, so the length is 18 and the header loop
  // below runs zero times.
  head.length = headEnd + 4;

  const std::string_view line = in.substr(0, lineEnd);
  const auto firstSpace = line.find(' ');
  const auto lastSpace = line.rfind(' ');
  // Two separate spaces are required. In "GET /a HTTP/1.1" they are at 3 and 6, which makes the
  // target "/a"; further spaces would fall inside the target and fail the character check below.
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
    why = "a malformed request line";
    return Parsed::Bad;
  }
  const std::string_view method = line.substr(0, firstSpace);
  const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string_view version = line.substr(lastSpace + 1);
  if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar) || target.empty() ||
      !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7F; })) {
    why = "a malformed request line";
    return Parsed::Bad;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    why = "only HTTP/1.0 and HTTP/1.1 are spoken here";
    return Parsed::Bad;
  }
  head.http10 = version == "HTTP/1.0";
  // The method, target and headers are copied into strings, because the caller erases these bytes
  // from the buffer before the handler sees the request.
  head.request.method = method;
  head.request.target = target;

  std::size_t at = lineEnd + 2;
  // The last field ends at headEnd, so `at` then becomes headEnd + 2 and the loop stops before the
  // blank line.
  while (at < headEnd + 2) {
    const std::size_t end = in.find("\r\n", at);
    const std::string_view field = in.substr(at, end - at);
    at = end + 2;
    if (field.size() > limits.maxRequestLine) return Parsed::HeadTooLarge;
    const auto colon = field.find(':');
    // A folded line, a space before the colon or a nameless field would be read one way here
    // and another way by a proxy in front: refused rather than guessed at.
    if (colon == std::string_view::npos || colon == 0 ||
        !std::all_of(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(colon), IsTokenChar)) {
      why = "a malformed header";
      return Parsed::Bad;
    }
    std::string_view value = field.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // A lone CR, LF or zero byte can still be inside a value, since fields are split only at CR LF
    // pairs. Tab is allowed.
    if (std::any_of(value.begin(), value.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return (u < 0x20 && c != '\t') || u == 0x7F;
        })) {
      why = "a control character in a header";
      return Parsed::Bad;
    }
    if (head.request.headers.size() >= 100) return Parsed::HeadTooLarge;
    head.request.headers.emplace_back(field.substr(0, colon), value);
  }
  return Parsed::Ok;
}

// The PROXY protocol's version 2 header at the start of `in`: the client's address in `client`
// ("" when the proxy speaks for itself, a health check say) and its length in `used`. Only TCP
// over IPv4 or IPv6 names a client; anything else, or a header longer than a proxy would send, is
// refused, as is a first byte that cannot begin one.
Parsed ParseProxyHeader(std::string_view in, std::string& client, std::size_t& used, std::string& why) {
  // The length is given explicitly because the signature contains a zero byte, at which a plain
  // literal conversion would stop.
  static constexpr std::string_view kSignature("\r\n\r\n\0\r\nQUIT\n", 12);
  constexpr std::size_t kMaxLength = 512;  // addresses and TLVs; a proxy sends well under it
  // Set in advance as the reason for the early Bad returns; it has no meaning when the result is
  // Ok or Incomplete.
  why = "no PROXY protocol version 2 header from the proxy";
  // Compares only as much as has arrived, so a plain "GET" is refused at once instead of waiting
  // for 16 bytes.
  const std::size_t compared = std::min(in.size(), kSignature.size());
  if (in.substr(0, compared) != kSignature.substr(0, compared)) return Parsed::Bad;
  if (in.size() < 16) return Parsed::Incomplete;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
  const unsigned version = byte(12) >> 4, command = byte(12) & 0x0F, family = byte(13);
  // The length is big-endian and counts what follows the 16 fixed bytes. Bytes 0x00 0x0C give 12,
  // so the header takes 28 bytes in all.
  const std::size_t length = (std::size_t{byte(14)} << 8) | byte(15);
  if (version != 2 || command > 1 || length > kMaxLength) return Parsed::Bad;
  if (in.size() < 16 + length) return Parsed::Incomplete;
  used = 16 + length;
  client.clear();
  if (command == 0) return Parsed::Ok;  // LOCAL: the proxy's own connection
  char text[INET6_ADDRSTRLEN] = "";
  // IPv4 needs two 4-byte addresses and two 2-byte ports, 12 bytes; IPv6 needs 16 + 16 + 2 + 2 =
  // 36. The source address comes first, at offset 16. Anything after the ports is skipped, since
  // `used` covers the full length.
  if (family == 0x11 && length >= 12) {
    inet_ntop(AF_INET, in.data() + 16, text, sizeof text);
  } else if (family == 0x21 && length >= 36) {
    inet_ntop(AF_INET6, in.data() + 16, text, sizeof text);
  } else {
    why = "a PROXY header that names no TCP client";
    return Parsed::Bad;
  }
  client = text;
  return client.empty() ? Parsed::Bad : Parsed::Ok;
}

// The request's body framing: empty when it has none; otherwise why it is refused.
std::string BodyProblem(const HttpRequest& request, bool& hasBody) {
  // An empty result with `hasBody` true means the body is framed acceptably, not that there is
  // none. "Content-Length: 0" leaves `hasBody` false, and two Content-Length headers are refused
  // even when they agree, because a proxy in front might pick the other one.
  hasBody = false;
  int lengths = 0;
  for (const auto& [name, value] : request.headers) {
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      hasBody = true;
    } else if (EqualsIgnoringCase(name, "Content-Length")) {
      ++lengths;
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "a malformed Content-Length";
      if (value.find_first_not_of('0') != std::string::npos) hasBody = true;
    }
  }
  if (lengths > 1) return "more than one Content-Length";
  if (hasBody && request.HasHeader("Transfer-Encoding") && lengths > 0)
    return "both Content-Length and Transfer-Encoding";
  return {};
}

std::string DateHeader() {
  // Each thread keeps its own text and formats it again only when the second changes, so no lock
  // is needed.
  thread_local std::time_t cachedAt = 0;
  thread_local std::string cached;
  const std::time_t now = std::time(nullptr);
  if (now != cachedAt) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    cached = text;
    cachedAt = now;
  }
  return cached;
}

std::string AddressText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

// Answers a connection that is not taken in and closes it.
void RefuseConnection(int fd, int status) {
  const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                            "\r\nContent-Length: 0\r\nRetry-After: 1\r\nConnection: close\r\n\r\n";
  // Runs on the accepting thread, so neither the send nor the reads below may block; a client that
  // cannot take the answer at once goes without it.
  [[maybe_unused]] const ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd, SHUT_WR);
  // Whatever the client already sent is read off, so the close does not reset the connection
  // before the answer is read.
  char sink[4096];
  while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  ::close(fd);
}

// One client connection, owned by a single loop once adopted. `out` holds the reply's head and any
// small body, `body` a shared one sent after it, and the two offsets say how far each has gone.
// `deadline` is reset on each change of state, and what its expiry means depends on `state`. `key`
// is non-empty only while the connection counts in the address table. `dead` means the descriptor
// is already closed and the object merely waits for Reap.
struct Conn {
  int fd = -1;
  std::string address;
  std::string key;
  std::string in;
  std::string out;
  std::size_t outOffset = 0;
  std::shared_ptr<const std::string> body;
  std::size_t bodyOffset = 0;
  enum State { Idle, Reading, Writing } state = Idle;
  Clock::time_point deadline;
  std::size_t served = 0;
  bool closeAfter = false;
  bool dead = false;
  bool awaitingProxyHeader = false;  // from a proxy that names the client first
};

}  // namespace

// Open connections per address key, shared by the accepting thread and the loops. Each successful
// Enter must be matched by one Leave; after a refused Enter there is nothing to give back. Entries
// vanish at zero, so the table holds only keys with open connections.
struct HttpFront::AddressTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> counts;

  bool Enter(const std::string& key, int cap) {
    std::lock_guard lock(mutex);
    // This creates a missing entry, which is why a refusal at count zero, possible only with a cap
    // of zero or less, erases it again.
    int& count = counts[key];
    if (count >= cap) {
      if (count == 0) counts.erase(key);
      return false;
    }
    ++count;
    return true;
  }
  void Leave(const std::string& key) {
    std::lock_guard lock(mutex);
    if (auto it = counts.find(key); it != counts.end() && --it->second <= 0) counts.erase(it);
  }
};

// One epoll thread and the connections it serves. Other threads reach it only through Adopt, Wake,
// `count`, `stop` and `hardStop`; everything else belongs to the thread in Run, so the connections
// need no lock. Events are level-triggered, so data left unread is reported again.
struct HttpFront::Loop {
  explicit Loop(HttpFront& f) : front(f) {
    epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = eventFd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, eventFd, &event);
  }
  ~Loop() {
    for (auto& [fd, conn] : conns) ::close(fd);
    for (auto& conn : inbox) ::close(conn->fd);
    ::close(eventFd);
    ::close(epollFd);
  }

  // Writes add up in the eventfd, so several wakes may arrive as one event; TakeInbox therefore
  // takes everything waiting.
  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(eventFd, &one, sizeof one);
  }

  // Called from the accepting thread. The connection is in the inbox before the wake, so the loop
  // finds it when it looks.
  void Adopt(std::unique_ptr<Conn> conn) {
    {
      std::lock_guard lock(inboxMutex);
      inbox.push_back(std::move(conn));
    }
    Wake();
  }

  void Run() {
    epoll_event events[128];
    auto nextSweep = Clock::now();
    for (;;) {
      // Sampled before the wait, so one full round of events and a sweep follow before the loop
      // may end. The wait is bounded so that deadlines are noticed without any traffic.
      const bool stopping = stop.load();
      const int n = ::epoll_wait(epollFd, events, 128, stopping ? 20 : 100);
      const auto now = Clock::now();
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == eventFd) {
          std::uint64_t count;
          while (::read(eventFd, &count, sizeof count) > 0) {
          }
          TakeInbox(now);
          continue;
        }
        const auto it = conns.find(fd);
        // An earlier event of this round may have closed the connection; its entry stays in the
        // map, marked dead, until Reap.
        if (it == conns.end() || it->second->dead) continue;
        Conn& conn = *it->second;
        if (conn.state == Conn::Writing) {
          if (events[i].events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) Flush(conn, now);
        } else {
          Readable(conn, now);
        }
      }
      if (now >= nextSweep || stopping) {
        Sweep(now, stopping);
        nextSweep = now + std::chrono::milliseconds(50);
      }
      Reap();
      // Stop joins the accepting thread before it sets `stop`, so nothing is adopted afterwards
      // and an empty inbox stays empty.
      if (stopping && conns.empty()) {
        std::lock_guard lock(inboxMutex);
        if (inbox.empty()) break;
      }
    }
  }

  void TakeInbox(Clock::time_point now) {
    std::vector<std::unique_ptr<Conn>> taken;
    {
      std::lock_guard lock(inboxMutex);
      // Swapping keeps the lock short: the accepting thread never waits on the epoll calls below.
      taken.swap(inbox);
    }
    for (auto& conn : taken) {
      conn->deadline = now + front.limits_.keepAliveIdle;
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = conn->fd;
      if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, conn->fd, &event) != 0) {
        conn->dead = true;
        // The connection never entered `conns`, so Reap will not see it; Forget gives back its
        // descriptor and its counts here.
        Forget(*conn);
        continue;
      }
      // A connection closed earlier in this round may still hold the entry of the same number
      // (the kernel reuses descriptors at once): the new connection takes its place.
      const int fd = conn->fd;
      conns[fd] = std::move(conn);
    }
  }

  void Readable(Conn& conn, Clock::time_point now) {
    const FrontLimits& limits = front.limits_;
    char buffer[16384];
    for (;;) {
      // One byte over the head cap is enough to know a head is too large.
      const std::size_t room = limits.maxHead + 1 > conn.in.size() ? limits.maxHead + 1 - conn.in.size() : 0;
      // The buffer holds maxHead + 1 bytes, so Process either finds a complete head in it or
      // refuses it as too large.
      if (room == 0) break;
      const ssize_t n = ::recv(conn.fd, buffer, std::min(room, sizeof buffer), 0);
      if (n > 0) {
        if (conn.state == Conn::Idle) {
          // The request deadline runs from the first byte and is not extended by later ones, so a
          // client that sends a byte now and then still runs out of time.
          conn.state = Conn::Reading;
          conn.deadline = now + limits.requestDeadline;
        }
        conn.in.append(buffer, static_cast<std::size_t>(n));
        // A short read means the socket is most likely drained, which saves a further call; if
        // more came meanwhile, epoll reports it.
        if (static_cast<std::size_t>(n) < std::min(room, sizeof buffer)) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return Close(conn);  // closed by the client, or broken
    }
    Process(conn, now);
  }

  // Answers the complete requests buffered on the connection, one at a time.
  void Process(Conn& conn, Clock::time_point now) {
    // The proxy's header comes once, ahead of the first request, so it has to be removed before
    // any head is parsed.
    if (conn.awaitingProxyHeader && !TakeProxyHeader(conn, now)) return;
    // Send may leave the connection dead, still writing, or ready for the next request. Stopping
    // while it is writing keeps replies in request order and bounds what is buffered; Flush
    // resumes this loop once the reply is out.
    while (!conn.dead && conn.state != Conn::Writing && !conn.in.empty()) {
      Head head;
      std::string why;
      switch (ParseHead(conn.in, front.limits_, head, why)) {
        case Parsed::Incomplete:
          return;
        case Parsed::LineTooLong:
          return Refuse(conn, 414, "the request line is too long\n", now);
        case Parsed::HeadTooLarge:
          return Refuse(conn, 431, "the request's headers are too large\n", now);
        case Parsed::Bad:
          return Refuse(conn, 400, why + "\n", now);
        case Parsed::Ok:
          break;
      }
      conn.in.erase(0, head.length);
      Answer(conn, head, now);
    }
  }

  // Reads the proxy's header off the connection: its client is then the connection's peer, and
  // counts against the per-address cap. False while it is incomplete or when it was refused.
  bool TakeProxyHeader(Conn& conn, Clock::time_point now) {
    std::string client, why;
    std::size_t used = 0;
    switch (ParseProxyHeader(conn.in, client, used, why)) {
      case Parsed::Incomplete:
        return false;
      case Parsed::Ok:
        break;
      default:
        Refuse(conn, 400, why + "\n", now);
        return false;
    }
    conn.in.erase(0, used);
    conn.awaitingProxyHeader = false;
    if (conn.in.empty()) {
      // The proxy names the client as it connects; the request may come much later.
      conn.state = Conn::Idle;
      conn.deadline = now + front.limits_.keepAliveIdle;
    }
    // Without a named client the connection keeps the proxy's own address.
    if (client.empty()) return true;
    conn.address = client;
    if (front.limits_.maxConnectionsPerAddress > 0 && front.key_) {
      std::string key = front.key_(client);
      if (!key.empty() && !front.addresses_->Enter(key, front.limits_.maxConnectionsPerAddress)) {
        front.counters_.refusedBusy.fetch_add(1, std::memory_order_relaxed);
        HttpReply reply;
        reply.Text(429, "too many connections from one address\n");
        reply.Set("Retry-After", "1");
        conn.in.clear();
        Send(conn, reply, false, now, true);
        return false;
      }
      // Stored only once Enter has succeeded, because Forget calls Leave for any non-empty key.
      conn.key = std::move(key);
    }
    return true;
  }

  // The rest of the buffer is dropped, because after a malformed head there is no telling where
  // the next request begins.
  void Refuse(Conn& conn, int status, std::string text, Clock::time_point now) {
    front.counters_.malformed.fetch_add(1, std::memory_order_relaxed);
    HttpReply reply;
    reply.Text(status, std::move(text));
    conn.in.clear();
    Send(conn, reply, false, now, true);
  }

  void Answer(Conn& conn, Head& head, Clock::time_point now) {
    HttpRequest& request = head.request;
    request.remoteAddress = conn.address;
    bool hasBody = false;
    const std::string problem = BodyProblem(request, hasBody);
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    if (!problem.empty() || (hasBody && isGet)) {
      // The body is never read as the next request: what follows the head is dropped with the
      // connection.
      return Refuse(conn, 400, (problem.empty() ? "a GET carries no body" : problem) + "\n", now);
    }
    const std::string_view connection = request.Header("Connection");
    // HTTP/1.1 connections persist unless the client says close; HTTP/1.0 ones close unless it
    // asks for keep-alive.
    bool keepAlive = head.http10 ? HasToken(connection, "keep-alive") : !HasToken(connection, "close");
    // With keepAliveRequests at 100, `served` is 99 when the hundredth request is answered, and
    // that reply closes the connection.
    if (hasBody || conn.served + 1 >= front.limits_.keepAliveRequests || front.stopping_.load())
      keepAlive = false;

    HttpReply reply;
    // The handler runs on the loop's thread: while it works, the loop's other connections wait,
    // and with several loops it can be called from several threads at once. After an exception the
    // reply is replaced whole, so no half-set headers go out.
    try {
      front.handler_(request, reply);
    } catch (...) {
      reply = HttpReply{};
      reply.Text(500, "internal error\n");
    }
    if (reply.close) keepAlive = false;
    if (hasBody) conn.in.clear();
    Send(conn, reply, request.method == "HEAD", now, !keepAlive, head.http10 && keepAlive);
  }

  // Builds the reply's head, switches the connection to Writing and tries to send at once, without
  // waiting for epoll. By the time it returns, the connection may already be closed or ready for
  // its next request, so callers must look at `dead` and `state` again.
  void Send(Conn& conn, HttpReply& reply, bool headOnly, Clock::time_point now, bool close,
            bool sayKeepAlive = false) {
    std::string& out = conn.out;
    out.clear();
    conn.outOffset = 0;
    out += "HTTP/1.1 ";
    out += std::to_string(reply.status);
    out += ' ';
    out += StatusText(reply.status);
    out += "\r\nDate: ";
    out += DateHeader();
    out += "\r\n";
    for (const auto& [name, value] : reply.headers) {
      out += name;
      out += ": ";
      out += value;
      out += "\r\n";
    }
    const bool noBody = reply.status == 204 || reply.status == 304 || reply.status < 200;
    const std::string& body = reply.Body();
    // A HEAD reply still states the length of the body it leaves out.
    if (!noBody) {
      out += "Content-Length: ";
      out += std::to_string(body.size());
      out += "\r\n";
    }
    if (close) {
      out += "Connection: close\r\n";
    } else if (sayKeepAlive) {
      out += "Connection: keep-alive\r\n";
    }
    out += "\r\n";
    conn.body.reset();
    conn.bodyOffset = 0;
    if (!noBody && !headOnly) {
      if (reply.sharedBody) {
        // The shared pointer keeps the cached body alive until it has been sent, even if the cache
        // drops it, and avoids copying it into `out`.
        conn.body = reply.sharedBody;
      } else {
        out += reply.body;
      }
    }
    conn.closeAfter = close;
    conn.state = Conn::Writing;
    conn.deadline = now + front.limits_.writeStall;
    Flush(conn, now, true);
  }

  // Sends what remains of the head and body until done or the socket is full. `first` marks the
  // call from Send, when epoll still watches for input: only then must it be switched to EPOLLOUT,
  // and only a later call has to switch it back.
  void Flush(Conn& conn, Clock::time_point now, bool first = false) {
    for (;;) {
      iovec parts[2];
      int count = 0;
      if (conn.outOffset < conn.out.size())
        parts[count++] = {conn.out.data() + conn.outOffset, conn.out.size() - conn.outOffset};
      if (conn.body && conn.bodyOffset < conn.body->size())
        parts[count++] = {const_cast<char*>(conn.body->data()) + conn.bodyOffset,
                          conn.body->size() - conn.bodyOffset};
      if (count == 0) break;
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<std::size_t>(count);
      // MSG_NOSIGNAL turns a write to a broken connection into an error return instead of a
      // SIGPIPE that would end the process.
      const ssize_t n = ::sendmsg(conn.fd, &message, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (first) Watch(conn, EPOLLOUT);
        return;
      }
      if (n <= 0) return Close(conn);
      conn.deadline = now + front.limits_.writeStall;  // progress
      std::size_t sent = static_cast<std::size_t>(n);
      // The head goes first: with 200 bytes of it left and 1000 sent, 200 count towards `out` and
      // 800 towards `body`.
      const std::size_t fromOut = std::min(sent, conn.out.size() - conn.outOffset);
      conn.outOffset += fromOut;
      conn.bodyOffset += sent - fromOut;
    }
    // The whole reply is out.
    if (conn.closeAfter) return Close(conn);
    ++conn.served;
    conn.out.clear();
    conn.body.reset();
    // Must come before Process below, whose reply may need EPOLLOUT watched again.
    if (!first) Watch(conn, EPOLLIN);
    if (conn.in.empty()) {
      conn.state = Conn::Idle;
      conn.deadline = now + front.limits_.keepAliveIdle;
    } else {
      // A pipelined request already began: its deadline runs from now.
      conn.state = Conn::Reading;
      conn.deadline = now + front.limits_.requestDeadline;
      // On the first call the loop in Process is still running and takes the next request itself;
      // calling it here would nest one level deeper for each pipelined request.
      if (!first) Process(conn, now);
    }
  }

  void Watch(Conn& conn, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = conn.fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_MOD, conn.fd, &event);
  }

  // Closes what has passed its deadline and, when stopping, what is idle. Once `hardStop` has
  // passed, everything still open is closed whatever its state. Connections are only marked dead
  // here, so the map is not changed while it is walked.
  void Sweep(Clock::time_point now, bool stopping) {
    const bool hard = stopping && now >= hardStop;
    for (auto& [fd, conn] : conns) {
      if (conn->dead) continue;
      if (stopping && !hard && conn->state == Conn::Idle && conn->in.empty()) {
        // Between requests: closed, unless a request has begun to arrive unread.
        char peek;
        if (::recv(conn->fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 1) {
          Readable(*conn, now);
        } else {
          Close(*conn);
        }
      } else if (hard) {
        Close(*conn);
      } else if (now >= conn->deadline) {
        front.counters_.timedOut.fetch_add(1, std::memory_order_relaxed);
        if (conn->state == Conn::Reading) {
          // Told plainly; a client still sending is not waited for.
          conn->in.clear();
          HttpReply reply;
          reply.Text(408, "the request took too long\n");
          Send(*conn, reply, false, now, true);
          // The 408 gets a single attempt; if the socket could not take all of it, the connection
          // is closed anyway.
          if (!conn->dead && conn->state == Conn::Writing) Close(*conn);
        } else {
          Close(*conn);
        }
      }
    }
    // Requests that came in whole while the loop was busy are answered even when stopping.
    if (stopping && !hard) {
      for (auto& [fd, conn] : conns)
        if (!conn->dead && conn->state == Conn::Reading) Process(*conn, now);
    }
  }

  // May be called again on a dead connection without effect. That matters because the descriptor
  // number may by then belong to another connection.
  void Close(Conn& conn) {
    if (conn.dead) return;
    conn.dead = true;
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, conn.fd, nullptr);
    Forget(conn);
  }

  void Forget(Conn& conn) {
    ::close(conn.fd);
    if (!conn.key.empty()) front.addresses_->Leave(conn.key);
    count.fetch_sub(1, std::memory_order_relaxed);
  }

  // Runs at the end of a round, when no reference to a connection is held any more.
  void Reap() {
    for (auto it = conns.begin(); it != conns.end();) {
      if (it->second->dead) {
        it = conns.erase(it);
      } else {
        ++it;
      }
    }
  }

  HttpFront& front;
  int epollFd = -1;
  int eventFd = -1;
  std::thread thread;
  std::mutex inboxMutex;
  std::vector<std::unique_ptr<Conn>> inbox;
  std::unordered_map<int, std::unique_ptr<Conn>> conns;
  std::atomic<int> count{0};  // connections given to this loop and not yet closed
  std::atomic<bool> stop{false};
  // A plain field: Stop writes it before setting `stop`, and the loop reads it only after seeing
  // `stop` set, which makes the value visible.
  Clock::time_point hardStop;
};

HttpFront::HttpFront(FrontLimits limits, Handler handler, AddressKey key, ProxyHeaderFrom proxyHeaderFrom)
    : limits_(limits),
      handler_(std::move(handler)),
      key_(std::move(key)),
      proxyHeaderFrom_(std::move(proxyHeaderFrom)),
      addresses_(std::make_unique<AddressTable>()) {}

HttpFront::~HttpFront() {
  Stop(std::chrono::milliseconds(0));
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool HttpFront::Listen(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = "cannot listen on " + host + ":" + service + ": " + ::gai_strerror(rc);
    return false;
  }
  int lastErrno = 0;
  // Takes the first address that can be bound and listened on; the error of the last failed one is
  // reported only if none can.
  for (addrinfo* a = found; a != nullptr && listenFd_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, limits_.backlog) != 0) {
      lastErrno = errno;
      ::close(fd);
      continue;
    }
    listenFd_ = fd;
  }
  ::freeaddrinfo(found);
  if (listenFd_ < 0) {
    error = "cannot listen on " + host + ":" + service + ": " + std::strerror(lastErrno);
    return false;
  }
  // Asks the kernel for the bound port, since port 0 lets it choose one.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return true;
}

void HttpFront::Start() {
  // Does nothing when already running or when there is no listening socket.
  if (started_ || listenFd_ < 0) return;
  started_ = true;
  for (int i = 0; i < std::max(1, limits_.loops); ++i) {
    loops_.push_back(std::make_unique<Loop>(*this));
    Loop* loop = loops_.back().get();
    loop->thread = std::thread([loop] { loop->Run(); });
  }
  // Started last: AcceptLoop reads `loops_` without a lock, so the list must be complete by now
  // and stay unchanged until that thread is joined.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void HttpFront::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    // On stopping, the connections the kernel has already completed are still taken in (their
    // clients may have sent a request); then no more.
    const bool last = stopping_.load() || (fds[1].revents & POLLIN);
    // A normal round takes at most 64 connections before the stop signal is checked again; the
    // last round goes on until accept fails.
    for (int taken = 0; last || taken < 64; ++taken) {
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      const int fd =
          ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        // Out of descriptors: the pending connections wait in the backlog a moment.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // The listening socket stays readable meanwhile, so polling it again at once would spin.
          // Waiting on the wake descriptor lets Stop cut the pause short.
          pollfd wake{wakeFd_, POLLIN, 0};
          ::poll(&wake, 1, 20);
        }
        break;
      }
      counters_.accepted.fetch_add(1, std::memory_order_relaxed);
      // Only this thread raises the counts, so the total cannot pass the cap between this check
      // and the increment below.
      if (OpenConnections() >= limits_.maxConnections) {
        counters_.refusedBusy.fetch_add(1, std::memory_order_relaxed);
        RefuseConnection(fd, 503);
        continue;
      }
      auto conn = std::make_unique<Conn>();
      conn->fd = fd;
      conn->address = AddressText(peer);
      conn->awaitingProxyHeader = proxyHeaderFrom_ && proxyHeaderFrom_(conn->address);
      if (limits_.maxConnectionsPerAddress > 0) {
        // An empty key exempts the connection from the per-address cap.
        conn->key = key_ ? key_(conn->address) : conn->address;
        // Counted here, before the connection is given a loop: an address over its cap holds nothing.
        if (!conn->key.empty() && !addresses_->Enter(conn->key, limits_.maxConnectionsPerAddress)) {
          counters_.refusedBusy.fetch_add(1, std::memory_order_relaxed);
          RefuseConnection(fd, 429);
          continue;
        }
      }
      const int yes = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      Loop* least = loops_.front().get();
      for (auto& loop : loops_)
        if (loop->count.load(std::memory_order_relaxed) < least->count.load(std::memory_order_relaxed))
          least = loop.get();
      // Raised before the handover, so the loop cannot lower it first and the next check already
      // includes this connection.
      least->count.fetch_add(1, std::memory_order_relaxed);
      least->Adopt(std::move(conn));
    }
    if (last) break;
  }
}

int HttpFront::OpenConnections() const {
  int open = 0;
  for (const auto& loop : loops_) open += loop->count.load(std::memory_order_relaxed);
  return open;
}

// Lets requests under way finish for up to `grace`, then closes the rest. It blocks until all
// threads have ended, so a handler still running holds it up. A second call, such as the
// destructor's, returns at once.
void HttpFront::Stop(std::chrono::milliseconds grace) {
  if (!started_) return;
  started_ = false;
  stopping_ = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  const auto hardStop = Clock::now() + grace;
  // Every loop is told before any is joined, so all of them use the same grace period side by side
  // instead of one after another.
  for (auto& loop : loops_) {
    loop->hardStop = hardStop;
    loop->stop = true;
    loop->Wake();
  }
  for (auto& loop : loops_)
    if (loop->thread.joinable()) loop->thread.join();
  loops_.clear();
}

}  // namespace scores
