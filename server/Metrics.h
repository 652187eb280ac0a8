// The server's counters, read out in the Prometheus text format: requests by route and status, a
// latency histogram by route, rate-limited requests, store errors, and the front's connections.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace scores {

class HttpFront;

class Metrics {
 public:
  enum Route { Add, List, Static, Health, MetricsPage, Other, kRoutes };

  void Count(Route route, int status, std::chrono::steady_clock::duration took);
  std::string Text(const HttpFront* http) const;

  std::array<std::atomic<std::uint64_t>, 2> rateLimited{};  // adds, lists
  std::atomic<std::uint64_t> storeErrors{0};

 private:
  static constexpr std::array<int, 13> kStatuses = {200, 204, 301, 304, 400, 404, 405,
                                                    408, 414, 429, 431, 500, 503};
  static constexpr std::array<double, 13> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,    0.25,  0.5,    1,     2.5,  5};
  // The last status slot counts every other status.
  std::array<std::array<std::atomic<std::uint64_t>, kStatuses.size() + 1>, kRoutes> requests_{};
  // Per route: one count per bucket plus the ones above the last, and the sum in microseconds.
  std::array<std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1>, kRoutes> latency_{};
  std::array<std::atomic<std::uint64_t>, kRoutes> latencySumUs_{};
};

}  // namespace scores
