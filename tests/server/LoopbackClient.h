// What the server tests and the server bench share to load a server on loopback: GET requests
// over one kept-alive connection from a chosen loopback source address (so a test can be many
// clients at once), read by nothing more than the reply's Content-Length, light enough that the
// server under load, not its client, is what is measured.
#pragma once

#include <string>

namespace scores_test {

// A free loopback port, as the kernel hands one out (taken again by the program it is given to).
int FreePort();

struct LoopbackOptions {
  std::string source = "127.0.0.1";
  int replyTimeoutMs = 10'000;
  // A request that finds its kept-alive connection closed under it (the server's count of
  // requests a connection was reached) is sent once more on a fresh one.
  bool retryOnClose = false;
};

class LoopbackClient {
 public:
  explicit LoopbackClient(int port, LoopbackOptions options = {});
  ~LoopbackClient();
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  // The reply's status, or 0 when the request failed. A connection the server closes (or
  // that failed) is opened anew by the next request.
  int Get(const std::string& target, const std::string& extraHeaders = "");
  // The last reply's body.
  std::string Body() const;

 private:
  bool Open();
  int Exchange(const std::string& request);
  void Drop();

  int port_;
  LoopbackOptions options_;
  int sock_ = -1;
  std::string in_;  // the last reply, head and body
  std::size_t bodyAt_ = 0, bodyLength_ = 0;
};

}  // namespace scores_test
