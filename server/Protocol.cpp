/*
 * Turns the raw text of a request into checked values, and into text fit for logs and rate-limit
 * keys. An add's name passes through DecodeFormEscaped and then NameProblem, in that order,
 * because an escape can produce a byte the name rules refuse. CheckName, TrimName and CutName all
 * step through text with one UTF-8 decoder, so they agree on where a character ends. No function
 * keeps state between calls, so several threads may call them at once.
 */
#include "server/Protocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstring>

namespace scores {

namespace {

// Gives -1 for a character that is not a hex digit, which callers test for before they combine two
// digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid shortest form.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i, char32_t& codePoint) {
  // The caller keeps i below text.size(), since the lead byte is read before the length check.
  // codePoint is written only on success.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Without it one character
  // would have several spellings, and so could be several names.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

// Unicode's space separators (category Zs).
bool IsSpaceSeparator(char32_t cp) {
  return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::optional<std::string> DecodeFormEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" gives nullopt, while "%41" just fits.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // The decoded byte is not looked at again, so "%2B" gives a plus sign and not a space.
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

NameFault CheckName(std::string_view name) {
  if (name.empty()) return NameFault::kEmpty;
  // Checked before the loop, so an overlong name is refused without being decoded.
  if (name.size() > kMaxNameBytes) return NameFault::kTooLong;
  for (std::size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceLength(name, i, cp);
    if (length == 0) return NameFault::kNotUtf8;
    // Tested on the code point, because the controls from 0x80 to 0x9F take two bytes in UTF-8: C2
    // 85 is 0x85.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return NameFault::kControl;
    if (cp == 0x2028 || cp == 0x2029) return NameFault::kLineSeparator;
    if (cp == '|') return NameFault::kBar;
    i += length;
  }
  // Trimming only shortens, so an equal size means neither end had a space.
  if (TrimName(name).size() != name.size()) return NameFault::kSurroundingSpace;
  return NameFault::kNone;
}

std::string NameProblem(std::string_view name) {
  switch (CheckName(name)) {
    case NameFault::kNone:
      return {};
    case NameFault::kEmpty:
      return "the name is empty";
    case NameFault::kTooLong:
      // The limit is written out here, so it must change together with kMaxNameBytes.
      return "the name is longer than 32 bytes";
    case NameFault::kNotUtf8:
      return "the name is not valid UTF-8";
    case NameFault::kControl:
      return "the name holds a control character";
    case NameFault::kLineSeparator:
      return "the name holds a line separator";
    case NameFault::kBar:
      return "the name holds \"|\"";
    case NameFault::kSurroundingSpace:
      return "the name begins or ends with a space";
  }
  return "the name is refused";
}

std::string_view TrimName(std::string_view name) {
  // By whole characters: `begin` moves past the leading spaces, `end` follows the last character
  // that is not one.
  std::size_t begin = 0;
  bool leading = true;
  std::size_t end = 0;
  for (std::size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    std::size_t length = Utf8SequenceLength(name, i, cp);
    // A malformed byte counts as one character that is not a space, so it stops the trimming and
    // the loop still advances.
    if (length == 0) length = 1, cp = 0xFFFD;
    if (IsSpaceSeparator(cp)) {
      if (leading) begin = i + length;
    } else {
      leading = false;
      end = i + length;
    }
    i += length;
  }
  // Spaces between words stay: "  a b " gives begin 2 and end 5, so "a b". A text of spaces alone
  // gives an empty view.
  return leading ? name.substr(name.size()) : name.substr(begin, end - begin);
}

std::string_view CutName(std::string_view name) {
  std::size_t end = 0;
  while (end < name.size()) {
    char32_t cp = 0;
    std::size_t length = Utf8SequenceLength(name, end, cp);
    if (length == 0) length = 1;
    // A character is taken whole or not at all: after 31 bytes, a two-byte character would reach
    // 33, so the cut stays at 31.
    if (end + length > kMaxNameBytes) break;
    end += length;
  }
  return name.substr(0, end);
}

std::optional<long long> ParseScore(std::string_view text, long long maxScore) {
  // Eighteen digits stay below 10^18, which fits a long long, so the loop cannot overflow. Leading
  // zeros count towards the limit.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > maxScore) return std::nullopt;
  return value;
}

bool CodesEqual(std::string_view given, std::string_view expected) {
  // A length mismatch is recorded here, because the loop ignores extra bytes in given and reads
  // missing ones as 0.
  std::uint8_t difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char g = i < given.size() ? given[i] : 0;
    difference |= static_cast<std::uint8_t>(g ^ expected[i]);
  }
  // Volatile keeps the compiler from ending the loop early once a difference is seen.
  volatile std::uint8_t result = difference;
  return result == 0;
}

std::string LoggableTarget(std::string_view target) {
  // Escapes are undone (a few rounds, for escapes of escapes) so that no spelling of a code
  // slips past the masks below.
  std::string text(target);
  // For example, "%252F" becomes "%2F" in the first round and "/" in the second.
  for (int round = 0; round < 4 && text.find('%') != std::string::npos; ++round) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A "%" without two hex digits after it is copied as it stands, where DecodeFormEscaped
      // would refuse the text.
      const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
      if (low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
      } else {
        decoded.push_back(text[i]);
      }
    }
    if (decoded == text) break;
    text = std::move(decoded);
  }
  // The segment after "/lb/", wherever it stands ("//lb/", "/x/../lb/", "http://h/lb/").
  std::string masked;
  masked.reserve(text.size());
  constexpr std::string_view prefix = "/lb/";
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, prefix.size(), prefix) == 0) {
      masked += prefix;
      masked += "****";
      // Resumes at the slash itself, not after it, so that it can begin another "/lb/".
      i = text.find('/', i + prefix.size());
      if (i == std::string::npos) i = text.size();
    } else {
      masked.push_back(text[i++]);
    }
  }
  // And anything else as long as a code written in a code's letters (a query, a header-like
  // tail): runs of 24 or more of A-Z a-z 0-9 - _. No name (at most 32 bytes) is hidden by it
  // unless it looks like a code.
  const auto codeLetter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  std::string hidden;
  hidden.reserve(masked.size());
  for (std::size_t i = 0; i < masked.size();) {
    std::size_t run = i;
    while (run < masked.size() && codeLetter(masked[run])) ++run;
    // A public code is exactly 24 characters, so a higher threshold would let it through.
    if (run - i >= 24) {
      hidden += "****";
    } else {
      hidden.append(masked, i, run - i);
    }
    // A character outside the code letters is copied singly; without this step the loop would
    // never move past it.
    if (run == i) hidden.push_back(masked[run++]);
    i = run;
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(hidden.size());
  for (const char c : hidden) {
    const auto u = static_cast<unsigned char>(c);
    // Escaping comes last, since the letters of "\xhh" would otherwise count towards the runs
    // above. A newline becomes "\x0a", keeping the entry on one line, and a backslash becomes
    // "\x5c", so it cannot pass for an escape.
    if (u < 0x20 || u >= 0x7F || c == '\\') {
      out += "\\x";
      out.push_back(hex[u >> 4]);
      out.push_back(hex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string RateLimitKey(const std::string& address) {
  in6_addr v6{};
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1)
    return address;
  // IPv4-mapped addresses all share their upper 64 bits, so cutting them to a /64 would put every
  // such client in one bucket.
  if (IN6_IS_ADDR_V4MAPPED(&v6)) return address;
  // Clears the lower 8 of the 16 bytes. Printing the result again also gives different spellings
  // of one network the same key.
  std::memset(v6.s6_addr + 8, 0, 8);
  char text[INET6_ADDRSTRLEN];
  return inet_ntop(AF_INET6, &v6, text, sizeof text) ? std::string(text) + "/64" : address;
}

}  // namespace scores
