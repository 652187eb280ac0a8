// The sprites' pictures: rasterised (or read from the picture cache) at a bucketed size,
// premultiplied, trimmed, measured for an opaque core, and kept by sprite and size.
#include "platform/render/gl/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Log.h"

namespace platform::gl {

namespace {

// World pictures up to this size (in texels, each side) are searched for an opaque core.
constexpr int kMaxCoreSize = 512;

// Raster sizes come in steps of √2 so that small changes of size reuse the cached picture.
int BucketSize(float pixels, int maxSize) {
  int size = 8;
  while (size < maxSize) {
    if (static_cast<float>(size) >= pixels) return size;
    int mid = size + size / 2;
    if (static_cast<float>(mid) >= pixels) return std::min(mid, maxSize);
    size *= 2;
  }
  return maxSize;
}

// The largest rectangle of texels that are opaque together with their eight neighbours (the
// picture's outside counts as clear), as a part of the picture from its bottom left. A filtered
// sample anywhere inside it reads only opaque texels, so it comes out opaque exactly.
// `part`: where the given pixels lie in a larger picture that is clear around them (the core is
// then given as a part of that picture); null when they are the whole picture.
void FindOpaqueCore(int w, int h, const std::uint8_t* premultiplied, Region& reg, std::vector<int>& scratch,
                    const RasterCache::Picture* part = nullptr) {
  reg.cx0 = reg.cy0 = reg.cx1 = reg.cy1 = 0;
  if (w < 3 || h < 3) return;
  auto opaque = [&](int x, int y) {
    return premultiplied[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 255;
  };
  // run[x]: the opaque texels of column x that end at this row; heights[x]: the eroded ones.
  scratch.assign(static_cast<std::size_t>(w) * 3 + 1, 0);
  int* run = scratch.data();
  int* heights = run + w;
  int* stack = heights + w;
  long long best = 0;
  int bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;  // texels [bx0, bx1) x [by0, by1), rows from the top
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) run[x] = opaque(x, y) ? run[x] + 1 : 0;
    // Row y - 1 is eroded where rows y - 2 .. y are opaque in its column and both neighbours.
    if (y < 2) continue;
    const int row = y - 1;
    for (int x = 0; x < w; ++x) {
      const bool eroded = x >= 1 && x + 1 < w && run[x - 1] >= 3 && run[x] >= 3 && run[x + 1] >= 3;
      heights[x] = eroded ? heights[x] + 1 : 0;
    }
    // The largest rectangle under the histogram of heights, ending at `row`.
    int top = 0;
    for (int x = 0; x <= w; ++x) {
      const int hx = x < w ? heights[x] : 0;
      while (top > 0 && heights[stack[top - 1]] >= hx) {
        const int hh = heights[stack[--top]];
        const int left = top > 0 ? stack[top - 1] + 1 : 0;
        const long long area = static_cast<long long>(hh) * (x - left);
        if (area > best) {
          best = area;
          bx0 = left;
          bx1 = x;
          by0 = row - hh + 1;
          by1 = row + 1;
        }
      }
      stack[top++] = x;
    }
  }
  if (best == 0) return;
  if (part != nullptr) {
    bx0 += part->extent.left;
    bx1 += part->extent.left;
    by0 += part->extent.top;
    by1 += part->extent.top;
  }
  const float fw = static_cast<float>(part != nullptr ? part->width : w);
  const float fh = static_cast<float>(part != nullptr ? part->height : h);
  reg.cx0 = static_cast<float>(bx0) / fw;
  reg.cx1 = static_cast<float>(bx1) / fw;
  reg.cy0 = 1.0f - static_cast<float>(by1) / fh;
  reg.cy1 = 1.0f - static_cast<float>(by0) / fh;
}

}  // namespace

void Pictures::Write(const std::string& line) {
  if (log_ != nullptr) log_->Write(line);
}

bool Pictures::SetTrimming(bool on) {
  if (on == trim_) return false;
  trim_ = on;
  sprites_.clear();  // pictures already placed were trimmed (or not) the other way
  return true;
}

void Pictures::SetCache(const std::filesystem::path& dir) {
  rasterCache_.Flush();
  rasterCache_ = dir.empty() ? RasterCache() : RasterCache(dir, log_);
}

void Pictures::Reset() {
  if (resetAtlas_) Write("GL backend: the texture atlas is full; rebuilding it");
  resetAtlas_ = false;
  atlas_.Clear();
  sprites_.clear();
  std::vector<std::uint8_t> white(8 * 8 * 4, 255);
  Region r;
  atlas_.Add(8, 8, white.data(), r);
  // The middle of the white block, so filtering never reaches a neighbour.
  float cu = (r.u0 + r.u1) * 0.5f, cv = (r.v0 + r.v1) * 0.5f;
  white_ = {r.texture, cu, cv, cu, cv};
}

int Pictures::TakeUploads() {
  const int n = atlas_.uploads;
  atlas_.uploads = 0;
  return n;
}

void Pictures::ReleaseScratch() {
  for (auto* scratch : {&cached_.pixels, &pixels_, &trimmed_}) {
    if (scratch->capacity() > kKeptScratchBytes) std::vector<std::uint8_t>().swap(*scratch);
  }
}

// The cached picture of a sprite rasterised near the given size.
Region Pictures::SpriteRegion(const Sprite& s, float wantW, float wantH, bool trim) {
  float aspect = s.pixelSize.x / std::max(s.pixelSize.y, 1e-3f);
  float h = std::max(wantH, wantW / std::max(aspect, 1e-3f));
  int rh = BucketSize(std::isfinite(h) ? h : 8.0f, maxTexture_);
  int rw = std::clamp(static_cast<int>(std::lround(rh * aspect)), 1, maxTexture_);
  if (rw == maxTexture_) rh = std::max(1, static_cast<int>(std::lround(rw / aspect)));
  trim = trim && trim_;
  std::uint64_t key = (s.id << 17) ^ (static_cast<std::uint64_t>(rh) << 1) ^ (trim ? 1u : 0u);
  auto it = sprites_.find(key);
  if (it != sprites_.end()) return it->second;
  Region reg = Rasterise(s, rw, rh, trim);
  sprites_.emplace(key, reg);
  return reg;
}

// The cache key of a sprite's SVG text, without a size; null when the text cannot be read
// (the rasteriser then says why).
const RasterCache::Key* Pictures::SvgKey(const Sprite& s) {
  auto it = svgKeys_.find(s.id);
  if (it != svgKeys_.end()) return it->second ? &*it->second : nullptr;
  std::optional<RasterCache::Key> key;
  // The rasteriser's version is part of the key: a newer one may draw the same SVG differently.
  const SDL_version* v = IMG_Linked_Version();
  const std::uint64_t seed =
      (static_cast<std::uint64_t>(v->major) << 32) | (static_cast<std::uint64_t>(v->minor) << 16) | v->patch;
  if (!s.source.empty()) {
    key = RasterCache::MakeKey(s.source, 0, 0, seed);
  } else if (std::ifstream in(s.file, std::ios::binary); in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.bad()) key = RasterCache::MakeKey(text, 0, 0, seed);
  }
  return (svgKeys_[s.id] = key) ? &*svgKeys_[s.id] : nullptr;
}

Region Pictures::Rasterise(const Sprite& s, int w, int h, bool trim) {
  RasterCache::Key key;
  const RasterCache::Key* svg = rasterCache_.Enabled() ? SvgKey(s) : nullptr;
  if (svg != nullptr) {
    key = *svg;
    key.width = w;
    key.height = h;
    if (rasterCache_.Load(key, cached_)) return AddCached(cached_, trim);
  }
  SDL_RWops* rw = s.source.empty() ? SDL_RWFromFile(s.file.string().c_str(), "rb")
                                   : SDL_RWFromConstMem(s.source.data(), static_cast<int>(s.source.size()));
  SDL_Surface* raw = rw != nullptr ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw != nullptr) SDL_RWclose(rw);
  if (raw == nullptr) {
    if (failed_.insert(s.id).second)
      Write("GL backend: cannot draw sprite " + s.name + ": " + IMG_GetError());
    return {};
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (rgba == nullptr) return {};
  Premultiply(rgba);
  RasterCache::Extent extent;
  if (svg != nullptr) {
    extent = RasterCache::Measure(rgba->w, rgba->h, pixels_.data());
    rasterCache_.Store(key, rgba->w, rgba->h, pixels_.data(), &extent);
  }
  Region reg = AddPicture(rgba->w, rgba->h, pixels_.data(), trim, &extent);
  SDL_FreeSurface(rgba);
  return reg;
}

// Premultiplies and stores a RGBA32 surface in the atlas.
Region Pictures::Upload(SDL_Surface* rgba) {
  Premultiply(rgba);
  return AddToAtlas(rgba->w, rgba->h, pixels_.data());
}

// A RGBA32 surface into pixels_, premultiplied.
void Pictures::Premultiply(SDL_Surface* rgba) {
  pixels_.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* src =
        static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
    std::uint8_t* dst = &pixels_[static_cast<std::size_t>(y) * rgba->w * 4];
    for (int x = 0; x < rgba->w; ++x) {
      unsigned a = src[x * 4 + 3];
      dst[x * 4 + 0] = static_cast<std::uint8_t>((src[x * 4 + 0] * a + 127) / 255);
      dst[x * 4 + 1] = static_cast<std::uint8_t>((src[x * 4 + 1] * a + 127) / 255);
      dst[x * 4 + 2] = static_cast<std::uint8_t>((src[x * 4 + 2] * a + 127) / 255);
      dst[x * 4 + 3] = static_cast<std::uint8_t>(a);
    }
  }
}

// A sprite's picture into the atlas, trimmed to what is not fully transparent with one clear
// pixel kept around it: filtering at the trimmed edges then meets the same clear pixels as the
// whole picture would, so the trimmed quad draws exactly what the whole one did, on fewer
// pixels. A picture with nothing opaque in it draws nothing.
// `known`: the picture's extent when it was measured already (a picture read ahead).
Region Pictures::AddPicture(int w, int h, const std::uint8_t* premultiplied, bool trim,
                            const RasterCache::Extent* known) {
  Region reg = AddTrimmed(w, h, premultiplied, trim, known);
  // Only the world's pieces get a core: the interface's pictures and the backdrops (the still
  // bottom of the world) would pay for one they never use.
  if (worldPictures_ && w <= kMaxCoreSize && h <= kMaxCoreSize) {
    Region core;
    FindOpaqueCore(w, h, premultiplied, core, coreScratch_);
    reg.cx0 = core.cx0;
    reg.cy0 = core.cy0;
    reg.cx1 = core.cx1;
    reg.cy1 = core.cy1;
  }
  return reg;
}

Region Pictures::AddTrimmed(int w, int h, const std::uint8_t* premultiplied, bool trim,
                            const RasterCache::Extent* known) {
  if (!trim) return AddToAtlas(w, h, premultiplied);
  const RasterCache::Extent e =
      known != nullptr && known->known ? *known : RasterCache::Measure(w, h, premultiplied);
  if (e.empty) return {};
  const int tw = e.right - e.left + 1, th = e.bottom - e.top + 1;
  if (tw == w && th == h) return AddPart(w, h, e, premultiplied);
  trimmed_.resize(static_cast<std::size_t>(tw) * th * 4);
  for (int y = 0; y < th; ++y) {
    std::memcpy(&trimmed_[static_cast<std::size_t>(y) * tw * 4],
                premultiplied + (static_cast<std::size_t>(e.top + y) * w + e.left) * 4,
                static_cast<std::size_t>(tw) * 4);
  }
  return AddPart(w, h, e, trimmed_.data());
}

// The part of a w x h picture inside `e` (its pixels alone, rows from the top) into the atlas.
Region Pictures::AddPart(int w, int h, const RasterCache::Extent& e, const std::uint8_t* part) {
  const int tw = e.right - e.left + 1, th = e.bottom - e.top + 1;
  Region reg = AddToAtlas(tw, th, part);
  if (tw == w && th == h) {
    reg.opaque = e.opaque;
    return reg;
  }
  if (reg.texture == 0) return reg;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Picture rows run from the top; the sprite's rectangle from the bottom.
  reg.x0 = static_cast<float>(e.left) / fw;
  reg.x1 = static_cast<float>(e.right + 1) / fw;
  reg.y0 = 1.0f - static_cast<float>(e.bottom + 1) / fh;
  reg.y1 = 1.0f - static_cast<float>(e.top) / fh;
  return reg;
}

// A picture from the cache, which holds only its visible part: placed as AddPicture places the
// whole picture, with the same region, rectangle and core.
Region Pictures::AddCached(const RasterCache::Picture& p, bool trim) {
  if (!trim) {
    p.Whole(trimmed_);
    return AddPicture(p.width, p.height, trimmed_.data(), false);
  }
  if (p.extent.empty) return {};
  Region reg = AddPart(p.width, p.height, p.extent, p.pixels.data());
  if (worldPictures_ && p.width <= kMaxCoreSize && p.height <= kMaxCoreSize) {
    Region core;
    FindOpaqueCore(p.PartWidth(), p.PartHeight(), p.pixels.data(), core, coreScratch_, &p);
    reg.cx0 = core.cx0;
    reg.cy0 = core.cy0;
    reg.cx1 = core.cx1;
    reg.cy1 = core.cy1;
  }
  return reg;
}

Region Pictures::AddToAtlas(int w, int h, const std::uint8_t* premultiplied) {
  Region reg;
  if (!atlas_.Add(w, h, premultiplied, reg)) {
    // Full: draw nothing new this frame and start a fresh atlas with the next one.
    resetAtlas_ = true;
    return {};
  }
  ++stats_.textureUploads;
  return reg;
}

}  // namespace platform::gl
