// The sprites' pictures: rasterised from their SVG at a size near the one they are drawn at (or
// read from the picture cache), premultiplied, trimmed to what is not transparent, measured for
// an opaque core when they are the world's, and placed in the atlas. A full atlas is rebuilt
// with the next frame. Backend-private.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/gl/Atlas.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/RasterCache.h"
#include "platform/render/gl/Region.h"

struct SDL_Surface;

namespace platform::gl {

class Pictures {
 public:
  // Pictures placed in the atlas are counted in `stats`.
  Pictures(Log* log, GlFrameStats& stats) : log_(log), stats_(stats) {}

  // The largest texture the driver takes, each side.
  void SetMaxTexture(int texels) { maxTexture_ = texels; }
  // Off stores whole pictures, transparent border and all; true when that changed.
  bool SetTrimming(bool on);
  // While on, pictures made are the world's sprites, which get an opaque core.
  void SetWorld(bool on) { worldPictures_ = on; }
  void SetCache(const std::filesystem::path& dir);
  RasterCache& Cache() { return rasterCache_; }

  // The cached picture of a sprite rasterised near the given size.
  Region SpriteRegion(const Sprite& s, float wantW, float wantH, bool trim = true);
  // Premultiplied pixels into the atlas as they are; an empty region when it is full.
  Region AddToAtlas(int w, int h, const std::uint8_t* premultiplied);
  // Premultiplies a RGBA32 surface and stores it in the atlas; its pixels stay in Premultiplied().
  Region Upload(SDL_Surface* rgba);
  const std::vector<std::uint8_t>& Premultiplied() const { return pixels_; }
  // What was placed since the last call goes up to the textures (see Atlas::Upload).
  void UploadStaged() { atlas_.Upload(); }

  // The atlas was full: the next frame starts a fresh one.
  bool ResetDue() const { return resetAtlas_; }
  // A fresh atlas holding only the white block; every picture is made again when next drawn.
  void Reset();
  // A texel of plain white, for rectangles of one colour.
  const Region& White() const { return white_; }
  // The atlas's uploads since the last call.
  int TakeUploads();
  // Gives back scratch buffers a large picture left behind.
  void ReleaseScratch();

 private:
  void Write(const std::string& line);
  const RasterCache::Key* SvgKey(const Sprite& s);
  Region Rasterise(const Sprite& s, int w, int h, bool trim);
  void Premultiply(SDL_Surface* rgba);
  Region AddPicture(int w, int h, const std::uint8_t* premultiplied, bool trim,
                    const RasterCache::Extent* known = nullptr);
  Region AddTrimmed(int w, int h, const std::uint8_t* premultiplied, bool trim,
                    const RasterCache::Extent* known);
  Region AddPart(int w, int h, const RasterCache::Extent& e, const std::uint8_t* part);
  Region AddCached(const RasterCache::Picture& p, bool trim);

  Log* log_;
  GlFrameStats& stats_;
  int maxTexture_ = 2048;
  Atlas atlas_;
  bool resetAtlas_ = false;
  Region white_;
  std::unordered_map<std::uint64_t, Region> sprites_;
  std::unordered_set<std::uint64_t> failed_;
  RasterCache rasterCache_;
  std::unordered_map<std::uint64_t, std::optional<RasterCache::Key>> svgKeys_;  // by sprite id
  RasterCache::Picture cached_;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> trimmed_;
  std::vector<int> coreScratch_;
  bool worldPictures_ = false;  // pictures made now are the world's sprites (see AddPicture)
  bool trim_ = true;
};

}  // namespace platform::gl
