#include "tests/server/LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace scores_test {

int FreePort() {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(sock);
  return ntohs(address.sin_port);
}

LoopbackClient::LoopbackClient(int port, LoopbackOptions options)
    : port_(port), options_(std::move(options)) {}

LoopbackClient::~LoopbackClient() {
  Drop();
}

int LoopbackClient::Get(const std::string& target, const std::string& extraHeaders) {
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: table\r\n" + extraHeaders + "\r\n";
  const bool fresh = sock_ < 0;
  const int status = Exchange(request);
  if (status != 0 || fresh || !options_.retryOnClose) return status;
  return Exchange(request);
}

std::string LoopbackClient::Body() const {
  return in_.substr(bodyAt_, bodyLength_);
}

int LoopbackClient::Exchange(const std::string& request) {
  in_.clear();
  bodyAt_ = bodyLength_ = 0;
  if (sock_ < 0 && !Open()) return 0;
  if (::send(sock_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    Drop();
    return 0;
  }
  // Header names are matched in any case: a proxy may send them in lower case.
  const auto findHeader = [&](const char* name, std::size_t headEnd) {
    const std::size_t size = std::strlen(name);
    for (std::size_t i = 0; i + size <= headEnd; ++i)
      if (strncasecmp(in_.c_str() + i, name, size) == 0) return i;
    return std::string::npos;
  };
  std::size_t headEnd = std::string::npos;
  bool closes = false;
  char buffer[16384];
  for (;;) {
    if (headEnd == std::string::npos && (headEnd = in_.find("\r\n\r\n")) != std::string::npos) {
      const std::size_t at = findHeader("content-length:", headEnd);
      bodyAt_ = headEnd + 4;
      bodyLength_ = at == std::string::npos ? 0 : std::strtoul(in_.c_str() + at + 15, nullptr, 10);
      closes = findHeader("connection: close", headEnd) != std::string::npos;
    }
    if (headEnd != std::string::npos && in_.size() >= bodyAt_ + bodyLength_) break;
    pollfd fd{sock_, POLLIN, 0};
    const ssize_t n =
        ::poll(&fd, 1, options_.replyTimeoutMs) > 0 ? ::recv(sock_, buffer, sizeof buffer, 0) : -1;
    if (n <= 0) {
      Drop();
      return 0;
    }
    in_.append(buffer, static_cast<std::size_t>(n));
  }
  const int status = std::atoi(in_.c_str() + 9);
  if (closes) Drop();
  return status;
}

bool LoopbackClient::Open() {
  sock_ = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, options_.source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port_));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(sock_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      ::connect(sock_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
    return true;
  Drop();
  return false;
}

void LoopbackClient::Drop() {
  if (sock_ >= 0) ::close(sock_);
  sock_ = -1;
}

}  // namespace scores_test
