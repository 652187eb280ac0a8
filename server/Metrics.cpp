/*
 * Tallies finished requests in fixed per-route arrays of atomics and renders them as one text page
 * on demand. Counting takes no lock: each request adds one to a status slot, one to a latency
 * bucket, and its duration to a running sum. Rendering reads those cells one by one while counting
 * may go on, so a page is not a snapshot of a single instant. Buckets are stored separately and
 * summed up only when the page is written.
 */
#include "server/Metrics.h"

#include <cstdio>

#include "server/HttpFront.h"

namespace scores {

namespace {

// Indexed by Metrics::Route, so the order must follow that enum, and a new route needs its name
// here at the same position.
constexpr const char* kRouteNames[] = {"add", "list", "static", "healthz", "metrics", "other"};

void Line(std::string& out, const char* text) {
  out += text;
  out += '\n';
}

void Sample(std::string& out, const std::string& name, std::uint64_t value) {
  out += name;
  out += ' ';
  out += std::to_string(value);
  out += '\n';
}

}  // namespace

// Expects a real route: kRoutes itself would index past the arrays. A status not in kStatuses,
// such as 418, keeps the initial slot and lands in the extra last one.
void Metrics::Count(Route route, int status, std::chrono::steady_clock::duration took) {
  std::size_t slot = kStatuses.size();
  for (std::size_t i = 0; i < kStatuses.size(); ++i)
    if (kStatuses[i] == status) slot = i;
  requests_[route][slot].fetch_add(1, std::memory_order_relaxed);
  const double seconds = std::chrono::duration<double>(took).count();
  // A bound belongs to its own bucket, as the format's "le" (less or equal) demands: exactly 0.005
  // s stops at index 3, and so does 3 ms. Anything over 5 s runs off the end into the extra slot.
  std::size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  latency_[route][bucket].fetch_add(1, std::memory_order_relaxed);
  latencySumUs_[route].fetch_add(
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()),
      std::memory_order_relaxed);
}

std::string Metrics::Text(const HttpFront* http) const {
  std::string out;
  Line(out, "# HELP sparkbot_scores_requests_total Requests answered, by route and status.");
  Line(out, "# TYPE sparkbot_scores_requests_total counter");
  for (int r = 0; r < kRoutes; ++r) {
    for (std::size_t i = 0; i <= kStatuses.size(); ++i) {
      const std::uint64_t n = requests_[r][i].load(std::memory_order_relaxed);
      // A route and status pair gets no line until it has first been counted.
      if (n == 0) continue;
      const std::string status = i < kStatuses.size() ? std::to_string(kStatuses[i]) : "other";
      Sample(out,
             std::string("sparkbot_scores_requests_total{route=\"") + kRouteNames[r] + "\",status=\"" +
                 status + "\"}",
             n);
    }
  }
  Line(out, "# HELP sparkbot_scores_request_duration_seconds Time from a whole request head to its reply.");
  Line(out, "# TYPE sparkbot_scores_request_duration_seconds histogram");
  for (int r = 0; r < kRoutes; ++r) {
    std::uint64_t cumulative = 0;
    const std::string base = std::string("sparkbot_scores_request_duration_seconds");
    const std::string route = std::string("route=\"") + kRouteNames[r] + "\"";
    for (std::size_t b = 0; b <= kBuckets.size(); ++b) {
      // Each bucket line must include all the faster ones: stored counts 2, 0, 3 are written as 2,
      // 2, 5.
      cumulative += latency_[r][b].load(std::memory_order_relaxed);
      char le[32];
      if (b < kBuckets.size()) {
        std::snprintf(le, sizeof le, "%g", kBuckets[b]);
      } else {
        std::snprintf(le, sizeof le, "+Inf");
      }
      Sample(out, base + "_bucket{" + route + ",le=\"" + le + "\"}", cumulative);
    }
    char sum[64];
    // Microseconds back to seconds, with six decimals so that none are lost in print: 1500 becomes
    // 0.001500.
    std::snprintf(sum, sizeof sum, "%.6f",
                  static_cast<double>(latencySumUs_[r].load(std::memory_order_relaxed)) / 1e6);
    out += base + "_sum{" + route + "} " + sum + "\n";
    // Reuses the running total rather than loading anything again, so the count equals the +Inf
    // bucket even when requests are counted meanwhile.
    Sample(out, base + "_count{" + route + "}", cumulative);
  }
  Line(out, "# HELP sparkbot_scores_rate_limited_total Requests refused by a rate limit.");
  Line(out, "# TYPE sparkbot_scores_rate_limited_total counter");
  Sample(out, "sparkbot_scores_rate_limited_total{route=\"add\"}", rateLimited[0].load());
  Sample(out, "sparkbot_scores_rate_limited_total{route=\"list\"}", rateLimited[1].load());
  Line(out, "# HELP sparkbot_scores_store_errors_total Store calls that failed.");
  Line(out, "# TYPE sparkbot_scores_store_errors_total counter");
  Sample(out, "sparkbot_scores_store_errors_total", storeErrors.load());
  // With a null front the page simply ends after the store errors.
  if (http != nullptr) {
    const FrontCounters* front = &http->Counters();
    Line(out, "# HELP sparkbot_scores_connections_open Connections open now.");
    Line(out, "# TYPE sparkbot_scores_connections_open gauge");
    // Clamped before the cast, since a negative int would turn into a huge unsigned number.
    Sample(out, "sparkbot_scores_connections_open",
           static_cast<std::uint64_t>(std::max(0, http->OpenConnections())));
    Line(out, "# HELP sparkbot_scores_connections_accepted_total Connections accepted.");
    Line(out, "# TYPE sparkbot_scores_connections_accepted_total counter");
    Sample(out, "sparkbot_scores_connections_accepted_total", front->accepted.load());
    Line(out, "# HELP sparkbot_scores_connections_refused_total Connections refused over a connection cap.");
    Line(out, "# TYPE sparkbot_scores_connections_refused_total counter");
    Sample(out, "sparkbot_scores_connections_refused_total", front->refusedBusy.load());
    Line(out,
         "# HELP sparkbot_scores_requests_malformed_total Requests answered 400, 414 or 431 before routing.");
    Line(out, "# TYPE sparkbot_scores_requests_malformed_total counter");
    Sample(out, "sparkbot_scores_requests_malformed_total", front->malformed.load());
    Line(out, "# HELP sparkbot_scores_connections_timed_out_total Connections closed at a deadline.");
    Line(out, "# TYPE sparkbot_scores_connections_timed_out_total counter");
    Sample(out, "sparkbot_scores_connections_timed_out_total", front->timedOut.load());
  }
  return out;
}

}  // namespace scores
