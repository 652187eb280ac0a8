// Lower-casing of names without a locale.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Utf8.h"

namespace {

// Checks ToLowerUtf8 from two sides: well-formed strings paired with the lower case they must
// give, and malformed byte sequences that must come through unchanged while the ASCII letters
// beside them are still lowered. A failing row prints its input or its index.
TEST(ToLowerUtf8, LettersOfTheAlphabetsNamesUse) {
  const struct {
    const char* in;
    const char* out;
  } table[] = {
      {"BOB SMITH", "bob smith"},
      {"ÉMILE", "émile"},
      {"ÀÁÂÃÄÅÆÇÈÞ", "àáâãäåæçèþ"},
      {"×÷ß", "×÷ß"},  // no case, or no one-letter lower case
      {"ĀĂĄĆČĎĘĚĞĪŁŃŇŐŒŘŚŠŤŮŰŸŹŻŽ", "āăąćčďęěğīłńňőœřśšťůűÿźżž"},
      {"İSTANBUL", "istanbul"},
      {"ΑΒΓΔΣΩΆΈΏ", "αβγδσωάέώ"},
      {"ЖЁЛТЫЙ ЯЩИК ЄЇ", "жёлтый ящик єї"},
      {"ԱՐԱՄ", "արամ"},
      {"ẠẢẤỲ", "ạảấỳ"},
      {"ＡＢＣ", "ａｂｃ"},
      {"already lower 123 !?", "already lower 123 !?"},
      {"日本語 😀", "日本語 😀"},
      {"", ""},
  };
  for (const auto& row : table) EXPECT_EQ(platform::ToLowerUtf8(row.in), row.out) << row.in;
}

TEST(ToLowerUtf8, BytesThatAreNotUtf8StayAsTheyAre) {
  // The literal is split after \xFF because a hex escape takes in every hex digit that follows, so
  // an A or B written directly after it would become part of the escape.
  const std::string cases[] = {"A\xC3",
                               "\xFF"
                               "AB",
                               "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
  const std::string lowered[] = {"a\xC3",
                                 "\xFF"
                                 "ab",
                                 "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(platform::ToLowerUtf8(cases[i]), lowered[i]) << i;
}

}  // namespace
