// What a start reads of the picture and glyph caches before its window is open (see
// WarmUpGlCaches). Backend-private.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <vector>

#include "platform/render/gl/GlyphCache.h"
#include "platform/render/gl/RasterCache.h"

namespace platform {

class GlCacheWarmUp {
 public:
  struct Glyphs {
    std::array<std::uint64_t, 2> fonts{};  // FontKey of the regular and the bold face
    std::vector<GlyphCache::Face> faces;
  };
  std::filesystem::path spriteDir, glyphDir;
  std::future<std::vector<RasterCache::Warm>> pictures;
  std::future<Glyphs> glyphs;
};

}  // namespace platform
