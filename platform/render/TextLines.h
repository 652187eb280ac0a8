// Breaking a text into lines for drawing: hard breaks at '\n' and, when wrapping, soft breaks at
// spaces so that each line fits a width. A paragraph whose last line would hold a single word is
// laid out again, balanced: as narrow as it can be with the same number of lines, so its lines
// come out of about equal length and no word stands alone at the end ("Quit to the / main
// menu?" rather than "Quit to the main / menu?").
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace platform {

struct TextLine {
  std::size_t begin = 0, end = 0;  // the codepoints [begin, end); the breaking space is left out
  float width = 0.0f;              // the sum of their advances
};

// `advances[i]` is how far codepoint `text[i]` moves the pen. A word wider than `maxWidth` stays
// whole on a line of its own. Fills `out` (cleared first); allocates nothing once `out` has grown.
void BreakLines(std::span<const char32_t> text, std::span<const float> advances, float maxWidth, bool wrap,
                std::vector<TextLine>& out);

}  // namespace platform
