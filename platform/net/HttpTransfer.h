// One request as its handle and its client share it, whichever carries the transfer (libcurl on
// the desktop, the browser's fetch in a page): each client's HttpTransfer adds its own part.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

class HttpClient;

inline const std::string kHttpCancelled = "cancelled";

struct HttpTransferState {
  HttpClient* client = nullptr;  // null once finished or once the client is gone
  std::string body;
  std::string error;
  long status = 0;
  std::size_t maxBody = 0;
  bool done = false;
  std::chrono::steady_clock::time_point deadline;
};

}  // namespace platform
