// Form-style escaping of the highscore names, over every byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/UrlEscape.h"

namespace {

using platform::EscapeUrl;

TEST(EscapeUrl, EveryByte) {
  // The only bytes that pass unchanged; a space is "+"; all else is "%" and lowercase hex.
  const std::string kept = "()*-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int b = 0; b < 256; ++b) {
    // Built by count, so that byte 0 gives a string of one byte and not an empty one.
    const std::string in(1, static_cast<char>(b));
    std::string expected;
    if (b == ' ') {
      expected = "+";
    } else if (kept.find(static_cast<char>(b)) != std::string::npos) {
      expected = in;
    } else {
      static const char hex[] = "0123456789abcdef";
      // The high four bits, then the low four: ';' is 59, which gives 3 and 11, so "%3b".
      expected = {'%', hex[b >> 4], hex[b & 15]};
    }
    EXPECT_EQ(EscapeUrl(in), expected) << "byte " << b;
  }
}

// Literal expectations, independent of the arithmetic that EveryByte uses.
TEST(EscapeUrl, TheEscapedPunctuationOneByOne) {
  const struct {
    char c;
    const char* escaped;
  } table[] = {{'&', "%26"}, {';', "%3b"},    {':', "%3a"},  {'<', "%3c"},  {'>', "%3e"}, {'=', "%3d"},
               {'?', "%3f"}, {'\'', "%27"},   {'/', "%2f"},  {'\\', "%5c"}, {'!', "%21"}, {'#', "%23"},
               {'%', "%25"}, {'+', "%2b"},    {'$', "%24"},  {',', "%2c"},  {'{', "%7b"}, {'}', "%7d"},
               {'|', "%7c"}, {'^', "%5e"},    {'[', "%5b"},  {']', "%5d"},  {'`', "%60"}, {'@', "%40"},
               {'"', "%22"}, {'\x7f', "%7f"}, {'\n', "%0a"}, {'\0', "%00"}};
  for (const auto& row : table) EXPECT_EQ(EscapeUrl(std::string(1, row.c)), row.escaped) << row.c;
}

TEST(EscapeUrl, Names) {
  EXPECT_EQ(EscapeUrl("bob smith"), "bob+smith");
  // In UTF-8 the accented letter is two bytes, and each is escaped separately.
  EXPECT_EQ(EscapeUrl("émile"), "%c3%a9mile");
  // Dots pass but slashes do not, so a name stays within one path segment.
  EXPECT_EQ(EscapeUrl("a/../b?c"), "a%2f..%2fb%3fc");
  EXPECT_EQ(EscapeUrl(""), "");
}

}  // namespace
