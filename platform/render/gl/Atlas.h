// Pages of RGBA textures filled shelf by shelf, where the backend keeps its pictures and glyphs.
// Pictures too big for a page get a texture each. Backend-private.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/gl/Region.h"

namespace platform::gl {

// Scratch buffers of pixels above this size are given back after use instead of kept.
constexpr std::size_t kKeptScratchBytes = 256 * 1024;

class Atlas {
 public:
  Atlas() = default;
  ~Atlas() { Clear(); }
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  void Clear();
  // Stores premultiplied pixels (w × h, rows from the top); false when the atlas is full.
  bool Add(int w, int h, const std::uint8_t* rgba, Region& out);
  // Copies what Add placed on the pages into their textures. Placing only stages the pixels: a
  // software driver waits for every draw queued from a texture before it lets the texture
  // change, so the pictures of a frame go up together, before the draws that use them.
  void Upload();

  int uploads = 0;

 private:
  struct Staged {
    GLuint texture;
    int x, y, w, h;
    std::size_t offset;  // into stagedBytes_
  };
  struct Page {
    GLuint texture = 0;
    int size = 0;
    int x = 0, y = 0, shelf = 0;
  };

  static Page NewPage(int size);
  static void SetFilter();
  bool Place(Page& p, int pw, int ph, Region& out, int w, int h, const std::uint8_t* rgba);
  bool AddSingle(int w, int h, const std::uint8_t* rgba, Region& out);

  std::vector<Page> pages_;
  std::vector<GLuint> singles_;
  long long singleTexels_ = 0;
  std::vector<Staged> staged_;
  std::vector<std::uint8_t> stagedBytes_;
};

}  // namespace platform::gl
