/*
 * Decides request by request whether an address may go on: its token bucket is refilled for the
 * time since it was last updated, then one token is taken. Allow holds the mutex throughout, and
 * Prune, which takes no lock itself, relies on that. Buckets are refilled only when looked at, so
 * no timer is needed.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace scores {

RateLimiter::RateLimiter(double ratePerSecond, double burst, std::size_t maxAddresses)
    : rate_(ratePerSecond),
      burst_(std::max(1.0, burst)),
      maxAddresses_(std::max<std::size_t>(1, maxAddresses)) {}

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
  if (rate_ <= 0) return true;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxAddresses_) Prune(now);
    if (buckets_.size() >= maxAddresses_) {
      // Every tracked address is still spending: a flood of new addresses shares one bucket
      // rather than growing the table without bound.
      it = buckets_.try_emplace(std::string(), Bucket{burst_, now}).first;
    } else {
      it = buckets_.emplace(address, Bucket{burst_, now}).first;
    }
  }
  Bucket& bucket = it->second;
  const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
  if (elapsed > 0) {
    bucket.tokens = std::min(burst_, bucket.tokens + elapsed * rate_);
    bucket.updated = now;
  }
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

void RateLimiter::Prune(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double elapsed = std::chrono::duration<double>(now - it->second.updated).count();
    // With a burst of 10 and a rate of 0.5, a bucket left at 4 tokens is dropped once 12 seconds
    // have passed (4 + 6 = 10).
    if (it->second.tokens + elapsed * rate_ >= burst_) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace scores
