// Breaking texts into lines: greedy lines that fit, and paragraphs laid out again, balanced,
// when their last word would stand alone. Every character is one unit wide here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/TextLines.h"

namespace {

struct Case {
  const char* name;
  std::u32string text;
  float width;
  bool wrap;
  std::string lines;  // the lines joined by " / "
};

std::string Lay(const Case& c, std::vector<platform::TextLine>& out) {
  const std::vector<float> advances(c.text.size(), 1.0f);
  platform::BreakLines(c.text, advances, c.width, c.wrap, out);
  std::string joined;
  for (const platform::TextLine& l : out) {
    if (!joined.empty()) joined += " / ";
    for (std::size_t i = l.begin; i < l.end; ++i) joined += static_cast<char>(c.text[i]);
  }
  return joined;
}

class TextLines : public ::testing::TestWithParam<Case> {};

TEST_P(TextLines, BreakWithoutALoneLastWord) {
  const Case& c = GetParam();
  std::vector<platform::TextLine> out;
  EXPECT_EQ(Lay(c, out), c.lines);
  for (const platform::TextLine& l : out) {
    EXPECT_FLOAT_EQ(l.width, static_cast<float>(l.end - l.begin)) << "a line's width is its glyphs'";
    const std::u32string line = c.text.substr(l.begin, l.end - l.begin);
    if (c.wrap && line.find(U' ') != std::u32string::npos) {
      EXPECT_LE(l.width, c.width) << "a line sticks out";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextLines,
    ::testing::Values(
        Case{"FitsOnOneLine", U"Paused", 20, true, "Paused"},
        Case{"QuestionKeepsItsLastTwoWords", U"Quit to the main menu?", 16, true, "Quit to the / main menu?"},
        Case{"SentenceBalanced", U"You got 57 points and 5 coins!", 23, true,
             "You got 57 points / and 5 coins!"},
        Case{"NoOrphanNoChange", U"aa bb cc dd ee", 9, true, "aa bb cc / dd ee"},
        Case{"ThreeLinesBalanced", U"aa bb cc dd ee ff gg", 9, true, "aa bb cc / dd ee / ff gg"},
        // Nothing can join the last word without making a line too wide, or the line before
        // is a word alone.
        Case{"LoneWordsStay", U"one two three four", 9, true, "one two / three / four"},
        Case{"LongWordStaysWhole", U"a verylongword", 5, true, "a / verylongword"},
        Case{"HardBreaksSplitParagraphs", U"Arrows tilt\nSpace jumps", 40, true, "Arrows tilt / Space jumps"},
        Case{"EachParagraphOnItsOwn", U"aa bb cc\nx", 5, true, "aa / bb cc / x"},
        Case{"TrailingBreakGivesAnEmptyLine", U"ab\n", 10, true, "ab / "},
        Case{"NoWrapKeepsOneLine", U"Quit to the main menu?", 5, false, "Quit to the main menu?"},
        Case{"Empty", U"", 10, true, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
