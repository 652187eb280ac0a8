// Per-address token buckets: each address may spend `burst` requests at once and earns `rate`
// more per second. The table of addresses is bounded: when full, buckets that have refilled are
// dropped (they hold nothing a fresh bucket would not).
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // A rate of 0 or less lets everything through.
  RateLimiter(double ratePerSecond, double burst, std::size_t maxAddresses = 65536);

  // Takes one token from the address's bucket; false when it is empty.
  bool Allow(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  void Prune(Clock::time_point now);

  double rate_;
  double burst_;
  std::size_t maxAddresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scores
