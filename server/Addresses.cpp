/*
 * Turns numeric addresses into a 16-byte form, then uses it to test ranges and to find a request's
 * client. IPv4 is stored under the ::ffff:0:0/96 prefix, so one bytewise comparison in InRanges
 * serves both families. ClientBehindProxies relies on InRanges for the peer and for the header
 * entries it walks. No names are resolved and no state is kept between calls.
 */
#include "server/Addresses.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace scores {

namespace {

bool ParseAddress(std::string_view text, std::array<std::uint8_t, 16>& bytes, bool& v4) {
  // INET6_ADDRSTRLEN counts the terminating zero, so text of that size would leave no room for it
  // in `copy`.
  if (text.size() >= INET6_ADDRSTRLEN) return false;
  char copy[INET6_ADDRSTRLEN];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  in_addr a4{};
  if (inet_pton(AF_INET, copy, &a4) == 1) {
    bytes.fill(0);
    bytes[10] = bytes[11] = 0xFF;
    std::memcpy(bytes.data() + 12, &a4, 4);
    v4 = true;
    return true;
  }
  in6_addr a6{};
  if (inet_pton(AF_INET6, copy, &a6) == 1) {
    std::memcpy(bytes.data(), &a6, 16);
    v4 = false;
    return true;
  }
  return false;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool ParseRange(std::string_view text, AddressRange& range) {
  const auto slash = text.find('/');
  bool v4 = false;
  if (!ParseAddress(text.substr(0, slash), range.bytes, v4)) return false;
  const int most = v4 ? 32 : 128;
  int bits = most;
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || bits < 0 ||
        bits > most)
      return false;
  }
  range.prefix = v4 ? bits + 96 : bits;
  return true;
}

bool InRanges(std::string_view address, const std::vector<AddressRange>& ranges) {
  std::array<std::uint8_t, 16> bytes{};
  bool v4 = false;
  if (!ParseAddress(address, bytes, v4)) return false;
  for (const AddressRange& range : ranges) {
    bool inside = true;
    for (int bit = 0; bit < range.prefix && inside; bit += 8) {
      const int take = std::min(8, range.prefix - bit);
      // For prefix 108 the last step has bit 104 and take 4, so the mask is 0xF0; prefix 0
      // compares nothing and matches everything.
      const auto mask = static_cast<std::uint8_t>(0xFF << (8 - take));
      inside = (bytes[bit / 8] & mask) == (range.bytes[bit / 8] & mask);
    }
    if (inside) return true;
  }
  return false;
}

std::string ClientBehindProxies(const std::string& peer, std::string_view forwardedFor,
                                const std::vector<AddressRange>& trusted) {
  if (!InRanges(peer, trusted)) return peer;
  std::string client = peer;
  while (!forwardedFor.empty()) {
    const auto comma = forwardedFor.rfind(',');
    const std::string_view entry =
        Trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    forwardedFor = comma == std::string_view::npos ? std::string_view{} : forwardedFor.substr(0, comma);
    std::array<std::uint8_t, 16> bytes{};
    bool v4 = false;
    if (!ParseAddress(entry, bytes, v4)) break;  // the hop that wrote it is the last one known
    client = std::string(entry);
    if (!InRanges(entry, trusted)) break;
  }
  return client;
}

}  // namespace scores
