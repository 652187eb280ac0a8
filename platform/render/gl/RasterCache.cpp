// The sprite raster cache: one file per picture, a fixed header and the raw pixels.
#include "platform/render/gl/RasterCache.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/core/Log.h"
#include "platform/render/gl/CacheFile.h"

namespace platform {

namespace {

// Keeps rasterised pictures on disk, one file per key. Store copies the pixels into a queue, Flush
// writes each as a header and raw RGBA bytes, and Load gives back only a picture whose header and
// checksum match. The key holds the size asked for, while the header also holds the size the
// picture really has, and the two may differ. Until Flush runs, a stored picture cannot be loaded.
constexpr char kMagic[8] = {'S', 'B', 'R', 'A', 'S', 'T', 'E', 'R'};
constexpr std::uint32_t kFormat = 1;
// Bounds both what Store takes and what Load allocates: 16384 x 16384 x 4 bytes is 1 GiB at most.
constexpr int kMaxSide = 16384;

struct Header {
  char magic[8];
  std::uint32_t format;
  std::uint32_t askedWidth, askedHeight;
  std::uint32_t width, height;
  // Fills the gap before the 64-bit fields: the members above end at byte 28, and hash must start
  // at 32.
  std::uint32_t reserved;
  std::uint64_t hash, length;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 56);  // no padding: the layout on disk is the struct

// Eight bytes a step: the checksum of a full-screen picture must cost far less than drawing it.
std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    // Copied because data + i need not be aligned for a 64-bit read. The word is in the machine's
    // own byte order, so the checksum depends on it.
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    // Multiplication carries changes only upward; this folds the high half back into the low one.
    h ^= h >> 32;
  }
  // The bytes left after the last whole word. A 3 x 1 picture has 12 bytes: one word above, then
  // four single steps here.
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

using cachefile::File;

}  // namespace

RasterCache::RasterCache(std::filesystem::path dir, Log* log) : dir_(std::move(dir)), log_(log) {}

RasterCache::Key RasterCache::MakeKey(std::string_view svg, int width, int height, std::uint64_t seed) {
  // A different seed gives the same SVG another hash, and so another file; seed 0 leaves the plain
  // FNV-1a start.
  std::uint64_t h = 0xCBF29CE484222325ull ^ seed;  // FNV-1a
  for (unsigned char c : svg) h = (h ^ c) * 0x100000001B3ull;
  // The size is not hashed but kept beside the hash; EntryPath puts it in the name, so one SVG can
  // have an entry for each size.
  return {h, svg.size(), width, height};
}

std::filesystem::path RasterCache::EntryPath(const Key& key) const {
  char name[80];
  std::snprintf(name, sizeof name, "%016llx-%llx-%dx%d.rgba", static_cast<unsigned long long>(key.hash),
                static_cast<unsigned long long>(key.length), key.width, key.height);
  return dir_ / name;
}

void RasterCache::Say(const std::string& line) {
  if (log_ != nullptr) log_->Write("sprite cache: " + line);
}

bool RasterCache::Load(const Key& key, Picture& out) {
  if (!Enabled()) return false;
  const std::filesystem::path path = EntryPath(key);
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;  // not cached yet: the usual case on a first launch
  Header h{};
  const bool headerRead = std::fread(&h, sizeof h, 1, f.get()) == 1;
  // The asked size must equal the key's, while the picture's own size only has to lie within 1 to
  // kMaxSide. These bounds must hold before the pixel count is worked out from them.
  const bool headerSound = headerRead && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
                           h.format == kFormat && h.hash == key.hash && h.length == key.length &&
                           h.askedWidth == static_cast<std::uint32_t>(key.width) &&
                           h.askedHeight == static_cast<std::uint32_t>(key.height) && h.width >= 1 &&
                           h.height >= 1 && h.width <= kMaxSide && h.height <= kMaxSide;
  if (!headerSound) {
    Say("ignoring the damaged entry " + path.filename().string() + "; it is drawn and written again");
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(h.width) * h.height * 4;
  out.pixels.resize(size);
  const bool whole = std::fread(out.pixels.data(), 1, size, f.get()) == size && std::fgetc(f.get()) == EOF;
  if (!whole || Checksum(out.pixels.data(), size) != h.checksum) {
    Say("ignoring the damaged entry " + path.filename().string() + "; it is drawn and written again");
    out.pixels.clear();
    return false;
  }
  // Set only once the pixels have passed, so after a failure the caller must not rely on the width
  // and height in out.
  out.width = static_cast<int>(h.width);
  out.height = static_cast<int>(h.height);
  return true;
}

void RasterCache::Store(const Key& key, int width, int height, const std::uint8_t* pixels) {
  // The caller's buffer must hold width * height * 4 bytes with no gaps between rows, 80000 for
  // 200 x 100. It is copied, so it may be freed once Store returns.
  if (!Enabled() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  pending_.push_back({key, width, height, std::vector<std::uint8_t>(pixels, pixels + size)});
}

void RasterCache::Flush() {
  if (pending_.empty()) return;
  std::vector<Pending> work;
  work.swap(pending_);
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  for (const Pending& p : work) {
    const std::filesystem::path path = EntryPath(p.key);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.askedWidth = static_cast<std::uint32_t>(p.key.width);
    h.askedHeight = static_cast<std::uint32_t>(p.key.height);
    h.width = static_cast<std::uint32_t>(p.width);
    h.height = static_cast<std::uint32_t>(p.height);
    h.hash = p.key.hash;
    h.length = p.key.length;
    h.checksum = Checksum(p.pixels.data(), p.pixels.size());
    if (!cachefile::WriteEntry(path, &h, sizeof h, p.pixels.data(), p.pixels.size())) {
      // The flag is never reset, so a cache object reports a failed write once, however many
      // entries or flushes fail later.
      if (!writeFailed_) {
        Say("cannot write to " + dir_.string() + "; pictures are drawn afresh on the next launch");
        writeFailed_ = true;
      }
    }
  }
}

}  // namespace platform
