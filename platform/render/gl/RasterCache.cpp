// The sprite raster cache: one file per picture, a fixed header and the pixels of its visible part.
#include "platform/render/gl/RasterCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "platform/core/CacheFile.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// Drawn pictures are kept on disk, cut to their visible part, and given back on a later start.
// ReadFirstFrame reads the listed entries ahead, Prefetch takes the future of that work, and Load
// looks among its results before it opens a file. Store crops a new picture into a queue, which
// Flush writes out. Load and Store also note the names the first frame used, until FirstFrameDone
// keeps that list and frees whatever was read ahead but not asked for.
constexpr char kMagic[8] = {'S', 'B', 'R', 'A', 'S', 'T', 'E', 'R'};
// 2: only the part of the picture that is not clear is stored, with where it lies.
constexpr std::uint32_t kFormat = 2;
// Holds for reading and storing alike. At the limit a picture takes 16384 * 16384 * 4 bytes, which
// is 1 GiB and still fits a 32-bit size.
constexpr int kMaxSide = 16384;

constexpr std::uint32_t kOpaque = 1, kEmpty = 2;

// The asked size is the one in the key; width and height are those of the picture as stored, and
// the two may differ.
struct Header {
  char magic[8];
  std::uint32_t format;
  std::uint32_t askedWidth, askedHeight;
  std::uint32_t width, height;             // the whole picture
  std::uint32_t left, top, right, bottom;  // the part stored, inclusive (none when kEmpty)
  std::uint32_t flags;
  std::uint32_t reserved;
  std::uint64_t hash, length;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 80);  // no padding: the layout on disk is the struct

std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
  return cachefile::Checksum(data, size, 0x9E3779B97F4A7C15ull);
}

using cachefile::File;

// EntryPath spells out the same ending in its format string, so the two must change together.
constexpr const char* kSuffix = ".rgba";
// What a start reads ahead at most: a first frame's pictures, not a whole folder of them.
constexpr std::size_t kMaxWarmBytes = 64u << 20;

// Missing is the quiet case, in which the picture is simply drawn; Damaged is the one Load reports
// in the log.
enum class Read { Missing, Damaged, Sound };

// Reads the entry at `path`; `key` (when given) is what its header must name, else the header's
// key is given back in `found`.
Read ReadEntry(const std::filesystem::path& path, const RasterCache::Key* key, RasterCache::Key& found,
               RasterCache::Picture& out) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return Read::Missing;  // not cached yet: the usual case on a first launch
  Header h{};
  const bool headerRead = std::fread(&h, sizeof h, 1, f.get()) == 1;
  const bool ours = headerRead && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0;
  // An entry an older build wrote is not damaged, only of another layout: drawn and written again.
  if (ours && h.format < kFormat) return Read::Missing;
  const bool empty = (h.flags & kEmpty) != 0;
  // The edges are unsigned and inclusive, so left <= right < width is enough to keep the part
  // inside the picture. They are not checked for an empty picture, whose edges are not used.
  const bool headerSound =
      ours && h.format == kFormat && h.width >= 1 && h.height >= 1 && h.width <= kMaxSide &&
      h.height <= kMaxSide &&
      (empty || (h.left <= h.right && h.right < h.width && h.top <= h.bottom && h.bottom < h.height));
  // Filled in before the verdict, so the caller may rely on it only when the result is Sound.
  found = {h.hash, h.length, static_cast<int>(h.askedWidth), static_cast<int>(h.askedHeight)};
  const bool matches = key == nullptr || (h.hash == key->hash && h.length == key->length &&
                                          h.askedWidth == static_cast<std::uint32_t>(key->width) &&
                                          h.askedHeight == static_cast<std::uint32_t>(key->height));
  if (!headerSound || !matches) return Read::Damaged;
  RasterCache::Extent e;
  e.known = true;
  e.empty = empty;
  e.opaque = !empty && (h.flags & kOpaque) != 0;
  if (!empty) {
    e.left = static_cast<int>(h.left);
    e.top = static_cast<int>(h.top);
    e.right = static_cast<int>(h.right);
    e.bottom = static_cast<int>(h.bottom);
  }
  out.extent = e;
  const std::size_t size = static_cast<std::size_t>(out.PartWidth()) * out.PartHeight() * 4;
  out.pixels.resize(size);
  // With a size of zero nothing is read, and the file must end right after the header. Bytes left
  // over count as damage.
  const bool whole =
      (size == 0 || std::fread(out.pixels.data(), 1, size, f.get()) == size) && std::fgetc(f.get()) == EOF;
  // The pixels and the extent are cleared again, so a damaged entry leaves no half-read picture in
  // out. The width and height are set only once the checksum agrees.
  if (!whole || Checksum(out.pixels.data(), size) != h.checksum) {
    out.pixels.clear();
    out.extent = {};
    return Read::Damaged;
  }
  out.width = static_cast<int>(h.width);
  out.height = static_cast<int>(h.height);
  return Read::Sound;
}

bool SameKey(const RasterCache::Key& a, const RasterCache::Key& b) {
  return a.hash == b.hash && a.length == b.length && a.width == b.width && a.height == b.height;
}

}  // namespace

RasterCache::RasterCache(std::filesystem::path dir, Log* log) : dir_(std::move(dir)), log_(log) {}

// The seed changes the start value of the hash, so the same text under another seed gets another
// key and entries made with the old seed are no longer found. The size is not hashed but stands in
// the key as it is.
RasterCache::Key RasterCache::MakeKey(std::string_view svg, int width, int height, std::uint64_t seed) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ seed;  // FNV-1a
  for (unsigned char c : svg) h = (h ^ c) * 0x100000001B3ull;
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

// Finds the box around all pixels whose alpha, the fourth byte, is not zero, by walking each row
// inward from both ends. A picture is opaque only if every alpha is 255, so one clear row is
// enough to rule it out.
RasterCache::Extent RasterCache::Measure(int w, int h, const std::uint8_t* premultiplied) {
  Extent e;
  e.known = true;
  e.opaque = true;
  // The edges start inside out, so the first visible row sets all four.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = premultiplied + static_cast<std::size_t>(y) * w * 4;
    int first = 0;
    while (first < w && row[first * 4 + 3] == 0) ++first;
    if (first == w) {
      e.opaque = false;
      continue;
    }
    // No bound is needed in the walk back: the row is known to hold a visible pixel at first,
    // where it stops at the latest.
    int last = w - 1;
    while (row[last * 4 + 3] == 0) --last;
    if (e.opaque) {
      for (int x = 0; x < w && e.opaque; ++x) e.opaque = row[x * 4 + 3] == 255;
    }
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  // No visible row was met, which is also the result for a width or height of zero.
  if (bottom < 0) {
    e.empty = true;
    e.opaque = false;
    return e;
  }
  // One more pixel is kept on each side where the picture has room. In a picture 8 wide with
  // visible columns 3 to 7, left becomes 2 and right stays 7.
  e.left = std::max(0, left - 1);
  e.top = std::max(0, top - 1);
  e.right = std::min(w - 1, right + 1);
  e.bottom = std::min(h - 1, bottom + 1);
  return e;
}

// Rebuilds the full picture: all clear first, then the stored rows at their place. With a width of
// 8, left 2 and top 1, the first row lands at byte (1 * 8 + 2) * 4 = 40.
void RasterCache::Picture::Whole(std::vector<std::uint8_t>& out) const {
  out.assign(static_cast<std::size_t>(width) * height * 4, 0);
  const int pw = PartWidth();
  for (int y = 0; y < PartHeight(); ++y) {
    std::memcpy(&out[(static_cast<std::size_t>(extent.top + y) * width + extent.left) * 4],
                &pixels[static_cast<std::size_t>(y) * pw * 4], static_cast<std::size_t>(pw) * 4);
  }
}

// Uses nothing of a cache object, only the folder it is given. Entries that are not sound are
// skipped without a log line; Load reports a damaged one when it is asked for.
std::vector<RasterCache::Warm> RasterCache::ReadFirstFrame(const std::filesystem::path& dir) {
  std::vector<Warm> warm;
  std::size_t bytes = 0;
  for (const std::string& name : cachefile::ReadFirstFrameList(dir, kSuffix)) {
    Warm w;
    if (ReadEntry(dir / name, nullptr, w.key, w.picture) != Read::Sound) continue;
    bytes += w.picture.pixels.size();
    // The entry that crosses the limit is dropped and the list ends there: after 40 MiB, one of 30
    // MiB is not kept, and Load reads it from disk if it is needed.
    if (bytes > kMaxWarmBytes) break;
    warm.push_back(std::move(w));
  }
  return warm;
}

void RasterCache::Prefetch(std::future<std::vector<Warm>> warm) {
  if (Enabled()) warming_ = std::move(warm);
}

bool RasterCache::Load(const Key& key, Picture& out) {
  if (!Enabled()) return false;
  // Waits for the read-ahead to finish. The future is no longer valid after get(), so this happens
  // on one Load only.
  if (warming_.valid()) warm_ = warming_.get();
  const std::filesystem::path path = EntryPath(key);
  auto used = [&] { firstFrame_.Used(path.filename().string()); };
  for (auto it = warm_.begin(); it != warm_.end(); ++it) {
    if (!SameKey(it->key, key)) continue;
    // The picture is moved out and its entry erased, so a second Load of the same key goes to the
    // file.
    out = std::move(it->picture);
    warm_.erase(it);
    used();
    return true;
  }
  Key found;
  switch (ReadEntry(path, &key, found, out)) {
    case Read::Missing:
      return false;
    case Read::Damaged:
      Say("ignoring the damaged entry " + path.filename().string() + "; it is drawn and written again");
      return false;
    case Read::Sound:
      used();
      return true;
  }
  return false;
}

void RasterCache::Store(const Key& key, int width, int height, const std::uint8_t* pixels,
                        const Extent* known) {
  if (!Enabled() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  // A known extent saves the scan but is taken at its word: visible pixels outside it would be
  // lost.
  Pending p{
      key, width, height, known != nullptr && known->known ? *known : Measure(width, height, pixels), {}};
  if (!p.extent.empty) {
    // The edges are inclusive, hence the + 1: columns 10 to 19 and rows 5 to 8 make 10 x 4 pixels,
    // or 160 bytes.
    const int pw = p.extent.right - p.extent.left + 1, ph = p.extent.bottom - p.extent.top + 1;
    p.pixels.resize(static_cast<std::size_t>(pw) * ph * 4);
    for (int y = 0; y < ph; ++y) {
      std::memcpy(&p.pixels[static_cast<std::size_t>(y) * pw * 4],
                  pixels + (static_cast<std::size_t>(p.extent.top + y) * width + p.extent.left) * 4,
                  static_cast<std::size_t>(pw) * 4);
    }
  }
  pending_.push_back(std::move(p));
  // A picture drawn during the first frame is noted as well, so the next start can read it ahead.
  if (!firstFrame_.Done()) firstFrame_.Used(EntryPath(key).filename().string());
}

void RasterCache::FirstFrameDone() {
  if (!Enabled() || firstFrame_.Done()) return;
  // When no Load has collected the read-ahead, it is waited for here and its result thrown away.
  if (warming_.valid()) warming_.get();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<Warm>().swap(warm_);
  if (!firstFrame_.Keep(dir_, kSuffix) && !writeFailed_) {
    Say("cannot write to " + dir_.string() + "; pictures are drawn afresh on the next launch");
    writeFailed_ = true;
  }
}

void RasterCache::Flush() {
  if (pending_.empty()) return;
  std::vector<Pending> work;
  // Entries leave the queue before they are written, so one that fails is not tried again.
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
    h.flags = (p.extent.empty ? kEmpty : 0) | (p.extent.opaque ? kOpaque : 0);
    // For an empty picture the edges stay at the zeros of h{}, and ReadEntry goes by the flag
    // instead.
    if (!p.extent.empty) {
      h.left = static_cast<std::uint32_t>(p.extent.left);
      h.top = static_cast<std::uint32_t>(p.extent.top);
      h.right = static_cast<std::uint32_t>(p.extent.right);
      h.bottom = static_cast<std::uint32_t>(p.extent.bottom);
    }
    h.hash = p.key.hash;
    h.length = p.key.length;
    h.checksum = Checksum(p.pixels.data(), p.pixels.size());
    if (!cachefile::WriteEntry(path, &h, sizeof h, p.pixels.data(), p.pixels.size())) {
      // The flag is shared with FirstFrameDone, so an unwritable folder is logged once, whichever
      // of the two meets it first.
      if (!writeFailed_) {
        Say("cannot write to " + dir_.string() + "; pictures are drawn afresh on the next launch");
        writeFailed_ = true;
      }
    }
  }
}

}  // namespace platform
