// One HTTP request as the server's handlers see it (its head read whole, no body), and the reply
// they fill in.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scores {

struct HttpRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string remoteAddress;

  // The first header of that name (any letter case), or "".
  std::string_view Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // beyond Content-Length and Connection
  std::string body;
  // A large body shared with a cache instead of `body` (a static file).
  std::shared_ptr<const std::string> sharedBody;
  bool close = false;  // close the connection after this reply

  void Set(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  void Text(int code, std::string text) {
    status = code;
    body = std::move(text);
    Set("Content-Type", "text/plain; charset=utf-8");
  }
  const std::string& Body() const { return sharedBody ? *sharedBody : body; }
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
const char* StatusText(int status);

}  // namespace scores
