// The atlas: pages filled shelf by shelf, each picture padded by its repeated edge, and the
// pixels staged until the frame uploads them together; big pictures get a texture each.
#include "platform/render/gl/Atlas.h"

#include <algorithm>
#include <cstring>

namespace platform::gl {

namespace {

constexpr int kPageSize = 2048;
// The first page is smaller: a driver clears every page it makes, and a menu's art fits in a
// quarter of a full page. Pages after it are full size.
constexpr int kFirstPageSize = 1024;
constexpr int kMaxPages = 6;
// Pictures with a texture each count against the atlas too, so that pictures drawn at ever new
// sizes (a window being resized) cannot grow the memory without end.
constexpr long long kMaxSingleTexels = 3LL * kPageSize * kPageSize;

}  // namespace

void Atlas::Clear() {
  staged_.clear();
  stagedBytes_.clear();
  for (Page& p : pages_) glDeleteTextures(1, &p.texture);
  pages_.clear();
  for (GLuint t : singles_) glDeleteTextures(1, &t);
  singles_.clear();
  singleTexels_ = 0;
}

bool Atlas::Add(int w, int h, const std::uint8_t* rgba, Region& out) {
  ++uploads;
  // Big pictures (a full-screen backdrop) get a texture each: on a page they would take the
  // small first page's room or make a full page be cleared on the first frame.
  if (w > kFirstPageSize / 2 || h > kFirstPageSize / 2) return AddSingle(w, h, rgba, out);
  int pw = w + 2;  // one pixel of edge repeated around each picture keeps filtering clean
  int ph = h + 2;
  for (Page& p : pages_) {
    if (Place(p, pw, ph, out, w, h, rgba)) return true;
  }
  if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
  // An empty page of either size holds any picture that is not given a texture of its own.
  pages_.push_back(NewPage(pages_.empty() ? kFirstPageSize : kPageSize));
  return Place(pages_.back(), pw, ph, out, w, h, rgba);
}

void Atlas::Upload() {
  if (staged_.empty()) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (const Staged& s : staged_) {
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, s.x, s.y, s.w, s.h, GL_RGBA, GL_UNSIGNED_BYTE, &stagedBytes_[s.offset]);
  }
  staged_.clear();
  // A scene's first frame stages all of its pictures at once: that much room is given back
  // rather than held for the rest of the run.
  if (stagedBytes_.capacity() > kKeptScratchBytes) {
    std::vector<std::uint8_t>().swap(stagedBytes_);
  } else {
    stagedBytes_.clear();
  }
}

Atlas::Page Atlas::NewPage(int size) {
  Page p;
  p.size = size;
  glGenTextures(1, &p.texture);
  glBindTexture(GL_TEXTURE_2D, p.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  SetFilter();
  return p;
}

void Atlas::SetFilter() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool Atlas::Place(Page& p, int pw, int ph, Region& out, int w, int h, const std::uint8_t* rgba) {
  if (p.x + pw > p.size) {
    p.y += p.shelf;
    p.x = 0;
    p.shelf = 0;
  }
  if (p.y + ph > p.size) return false;
  int x = p.x;
  int y = p.y;
  p.x += pw;
  p.shelf = std::max(p.shelf, ph);
  const std::size_t offset = stagedBytes_.size();
  stagedBytes_.resize(offset + static_cast<std::size_t>(pw) * ph * 4);
  std::uint8_t* padded = &stagedBytes_[offset];
  for (int row = 0; row < ph; ++row) {
    int sy = std::clamp(row - 1, 0, h - 1);
    for (int col = 0; col < pw; ++col) {
      int sx = std::clamp(col - 1, 0, w - 1);
      std::memcpy(&padded[(static_cast<std::size_t>(row) * pw + col) * 4],
                  &rgba[(static_cast<std::size_t>(sy) * w + sx) * 4], 4);
    }
  }
  staged_.push_back({p.texture, x, y, pw, ph, offset});
  const float inv = 1.0f / static_cast<float>(p.size);
  // Texture rows go from the top of the picture down, so v0 (the top) is the smaller v.
  out = {p.texture, (x + 1) * inv, (y + 1) * inv, (x + 1 + w) * inv, (y + 1 + h) * inv};
  return true;
}

// A texture of the picture's own size: GL ES 3.0 samples any size with clamp-to-edge, so a
// 576 x 1024 backdrop takes 576 x 1024 texels, not 1024 x 1024.
bool Atlas::AddSingle(int w, int h, const std::uint8_t* rgba, Region& out) {
  if (singleTexels_ + static_cast<long long>(w) * h > kMaxSingleTexels) return false;
  singleTexels_ += static_cast<long long>(w) * h;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  SetFilter();
  singles_.push_back(t);
  out = {t, 0.0f, 0.0f, 1.0f, 1.0f};
  return true;
}

}  // namespace platform::gl
