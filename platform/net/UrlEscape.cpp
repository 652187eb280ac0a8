// Form-style URL escaping.
#include "platform/net/UrlEscape.h"

namespace platform {

namespace {

bool CopiedAsIs(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '~':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string EscapeUrl(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Every byte grows to at most three characters, so this reserve covers the worst case and the
  // loop never reallocates.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += '+';
    } else if (CopiedAsIs(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first: "/" is 0x2F and becomes "%2f". The unsigned copy keeps the index
      // within 0 to 15.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace platform
