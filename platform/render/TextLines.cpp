// The line breaker.
#include "platform/render/TextLines.h"

namespace platform {

namespace {

// Greedy lines of the paragraph [begin, end) (no '\n' inside) for a width, appended to `out`;
// gives how many.
std::size_t Greedy(std::span<const char32_t> text, std::span<const float> adv, std::size_t begin,
                   std::size_t end, float maxWidth, bool wrap, std::vector<TextLine>* out) {
  std::size_t count = 0;
  std::size_t start = begin;
  while (true) {
    std::size_t lastSpace = end;  // none yet on this line
    float widthAtSpace = 0.0f;
    float w = 0.0f;
    std::size_t i = start;
    bool broke = false;
    for (; i < end; ++i) {
      if (text[i] == U' ') {
        lastSpace = i;
        widthAtSpace = w;
      } else if (wrap && w + adv[i] > maxWidth && lastSpace != end) {
        if (out != nullptr) out->push_back({start, lastSpace, widthAtSpace});
        ++count;
        start = lastSpace + 1;
        broke = true;
        break;
      }
      w += adv[i];
    }
    if (!broke) {
      if (out != nullptr) out->push_back({start, end, w});
      return count + 1;
    }
  }
}

bool OneWord(std::span<const char32_t> text, const TextLine& line) {
  for (std::size_t i = line.begin; i < line.end; ++i) {
    if (text[i] == U' ') return false;
  }
  return true;
}

// Lays the paragraph out balanced when greedy breaking leaves its last word alone.
void Paragraph(std::span<const char32_t> text, std::span<const float> adv, std::size_t begin, std::size_t end,
               float maxWidth, bool wrap, std::vector<TextLine>& out) {
  const std::size_t first = out.size();
  const std::size_t lines = Greedy(text, adv, begin, end, maxWidth, wrap, &out);
  if (!wrap || lines < 2 || !OneWord(text, out.back())) return;
  // The narrowest width that still gives as many lines: lines never get fewer as the width
  // grows, so it can be searched for.
  float lo = 0.0f, hi = maxWidth;
  for (int step = 0; step < 24 && hi - lo > 0.5f; ++step) {
    const float mid = 0.5f * (lo + hi);
    if (Greedy(text, adv, begin, end, mid, wrap, nullptr) <= lines) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  out.resize(first);
  Greedy(text, adv, begin, end, hi, wrap, &out);
  // Balanced or not, the last word may still stand alone (a long word at the end): it gets its
  // neighbour when the two fit the full width.
  TextLine& last = out.back();
  TextLine& before = out[out.size() - 2];
  if (!OneWord(text, last)) return;
  std::size_t space = before.end;
  while (space > before.begin && text[space - 1] != U' ') --space;
  if (space == before.begin) return;  // the line before is one word too
  float moved = 0.0f;
  for (std::size_t i = space; i < before.end; ++i) moved += adv[i];
  const float joined = moved + adv[before.end] + last.width;  // the word, the break's space, the last
  if (joined > maxWidth) return;
  last = {space, last.end, joined};
  before.width -= moved + adv[space - 1];
  before.end = space - 1;
}

}  // namespace

void BreakLines(std::span<const char32_t> text, std::span<const float> advances, float maxWidth, bool wrap,
                std::vector<TextLine>& out) {
  out.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'\n') {
      Paragraph(text, advances, start, i, maxWidth, wrap, out);
      start = i + 1;
    }
  }
}

}  // namespace platform
