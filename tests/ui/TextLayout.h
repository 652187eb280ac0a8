// A drawn text laid out as the renderer lays it out, in the window's own font: hard breaks at
// '\n', soft ones at spaces to fit the box's width, the lines one line skip apart, the block
// placed in the box by the alignment. The window tests that read what players see use it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/ui/UiDrawList.h"

namespace sparkbot::test {

inline std::vector<std::string> SplitOn(const std::string& s, char c) {
  std::vector<std::string> out(1);
  for (char ch : s) {
    if (ch == c) {
      out.emplace_back();
    } else {
      out.back() += ch;
    }
  }
  return out;
}

struct TextBlock {
  int lines = 0;
  float widestWord = 0.0f;  // pixels
  float widestLine = 0.0f;  // pixels
  float lineHeight = 0.0f;  // pixels, one line skip
  platform::Rect rect;      // the lines' block inside the command's box, pixels, origin bottom left
};

inline TextBlock LayOut(platform::UIPainter& painter, const platform::UiDrawCommand& c, bool bold) {
  TextBlock b;
  const std::string text(c.text);
  const float space = painter.MeasureText(" ", c.fontSize, bold).x;
  b.lineHeight = painter.MeasureText("Ag", c.fontSize, bold).y;
  for (const std::string& paragraph : SplitOn(text, '\n')) {
    float x = 0.0f;
    ++b.lines;
    bool first = true;
    for (const std::string& word : SplitOn(paragraph, ' ')) {
      if (word.empty()) continue;
      const float w = painter.MeasureText(word, c.fontSize, bold).x;
      b.widestWord = std::max(b.widestWord, w);
      if (!first && x + space + w > c.rect.width) {
        b.widestLine = std::max(b.widestLine, x);
        ++b.lines;
        x = w;
      } else {
        x += (first ? 0.0f : space) + w;
      }
      first = false;
    }
    b.widestLine = std::max(b.widestLine, x);
  }
  const float height = static_cast<float>(b.lines) * b.lineHeight;
  const int vertical = static_cast<int>(c.alignment) / 3;    // 0 top, 1 middle, 2 bottom
  const int horizontal = static_cast<int>(c.alignment) % 3;  // 0 left, 1 centre, 2 right
  const float top = vertical == 0   ? c.rect.y + c.rect.height
                    : vertical == 1 ? c.rect.y + (c.rect.height + height) * 0.5f
                                    : c.rect.y + height;
  const float left = horizontal == 0   ? c.rect.x
                     : horizontal == 1 ? c.rect.x + (c.rect.width - b.widestLine) * 0.5f
                                       : c.rect.x + c.rect.width - b.widestLine;
  b.rect = {left, top - height, b.widestLine, height};
  return b;
}

}  // namespace sparkbot::test
