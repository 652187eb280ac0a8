// Address ranges ("10.0.0.0/8", "::1", "2001:db8::/32") and the client address of a request that
// came through trusted proxies.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

struct AddressRange {
  std::array<std::uint8_t, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
  int prefix = 128;                      // in IPv6 bits
};

// Parses "ADDR" or "ADDR/BITS", IPv4 or IPv6; false when it is neither.
bool ParseRange(std::string_view text, AddressRange& range);
// Whether `address` (numeric, IPv4, IPv6 or IPv4-mapped) lies in any of the ranges.
bool InRanges(std::string_view address, const std::vector<AddressRange>& ranges);

// The client behind a chain of proxies: when `peer` is in `trusted`, the X-Forwarded-For
// entries are walked from the right, skipping those in `trusted`, and the first other entry is
// the client; a malformed entry ends the walk at the hop that sent it. From any other peer the
// header is ignored. `forwardedFor` is every X-Forwarded-For header's value joined by commas.
std::string ClientBehindProxies(const std::string& peer, std::string_view forwardedFor,
                                const std::vector<AddressRange>& trusted);

}  // namespace scores
