// The glyph cache: one file per face and size, a fixed header and then the glyphs, each with its
// codepoint, advance, size and pixels.
#include "platform/render/gl/GlyphCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/CacheFile.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// Serves rasterised glyphs from memory or disk and writes newly drawn ones back. Find looks among
// the faces already held, then at the keys known to be missing, and only then reads and checks an
// entry through ReadEntry. Add gathers glyphs in a queue that Find does not consult; Flush joins
// them with the entry on disk and rewrites it. Meanwhile the names of entries used are recorded
// until the first frame is done, and ReadFirstFrame uses that list to load faces for Adopt.
constexpr char kMagic[8] = {'S', 'B', 'G', 'L', 'Y', 'P', 'H', 'S'};
constexpr std::uint32_t kFormat = 1;
constexpr const char* kSuffix = ".glyphs";
// A glyph is at most a few hundred pixels a side (text is drawn at 256 px at most); an entry
// claiming more is not ours.
constexpr std::uint32_t kMaxSide = 1024;
constexpr std::uint32_t kMaxGlyphs = 1u << 16;
constexpr std::uint64_t kMaxBody = 64ull << 20;

// Written and read as raw memory, so a changed field needs a new kFormat; entries in the old
// layout then read as Damaged and are replaced.
struct Header {
  char magic[8];
  std::uint32_t format;
  std::uint32_t px;
  std::uint64_t font;
  std::int32_t lineSkip;
  std::uint32_t count;
  std::uint64_t bodySize;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 48);  // no padding: the layout on disk is the struct

// Followed directly by width * height * 4 bytes of pixels: a 3 x 5 glyph takes 16 + 60 = 76 bytes.
struct GlyphHeader {
  std::uint32_t codepoint;
  std::int32_t advance;
  std::uint32_t width, height;
};
static_assert(sizeof(GlyphHeader) == 16);

std::uint64_t Hash(std::uint64_t h, const std::uint8_t* data, std::size_t size) {
  return cachefile::Checksum(data, size, h);
}

// The start value is part of the format: with another one, the entries already on disk would fail
// their check.
std::uint64_t Checksum(const std::vector<std::uint8_t>& body) {
  return Hash(0x9E3779B97F4A7C15ull, body.data(), body.size());
}

using cachefile::File;

// False when the file cannot be opened or a read fails, and `out` may then hold part of it. An
// empty file succeeds with no bytes, so callers check the size themselves.
bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  out.clear();
  std::uint8_t buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) out.insert(out.end(), buf, buf + n);
  return std::ferror(f.get()) == 0;
}

// Missing also covers a file that could not be read; Find logs only Damaged.
enum class Read { Missing, Damaged, Sound };

// Reads the entry at `path`; `key` (when given) is what its header must name.
Read ReadEntry(const std::filesystem::path& path, const GlyphCache::FaceKey* key, GlyphCache::Face& out) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(path, bytes)) return Read::Missing;  // not cached yet: the usual case on a first launch
  Header h{};
  // Must come before the copy, and it also keeps the subtraction of the header size below from
  // wrapping.
  if (bytes.size() < sizeof h) return Read::Damaged;
  std::memcpy(&h, bytes.data(), sizeof h);
  // The body size must match the file exactly: a file of 148 bytes needs a bodySize of 100, so a
  // cut-off entry fails before its checksum is computed.
  const bool headerSound = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.format == kFormat &&
                           h.count <= kMaxGlyphs && h.bodySize <= kMaxBody &&
                           h.bodySize == bytes.size() - sizeof h && h.px >= 1 && h.px <= kMaxSide;
  if (!headerSound ||
      (key != nullptr && (h.font != key->font || h.px != static_cast<std::uint32_t>(key->px))))
    return Read::Damaged;
  std::vector<std::uint8_t> body(bytes.begin() + sizeof h, bytes.end());
  if (Checksum(body) != h.checksum) return Read::Damaged;
  // From here `out` is filled as the glyphs are parsed, so after a later Damaged it holds only
  // some of them; callers use it only on Sound.
  out = {};
  out.key = {h.font, static_cast<int>(h.px)};
  out.lineSkip = h.lineSkip;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < h.count; ++i) {
    GlyphHeader g{};
    // `at` never passes the end of the body, so comparing with what remains cannot wrap.
    if (body.size() - at < sizeof g) return Read::Damaged;
    std::memcpy(&g, &body[at], sizeof g);
    at += sizeof g;
    if (g.width > kMaxSide || g.height > kMaxSide) return Read::Damaged;
    const std::size_t size = static_cast<std::size_t>(g.width) * g.height * 4;
    if (body.size() - at < size) return Read::Damaged;
    GlyphCache::Glyph& glyph = out.glyphs[static_cast<char32_t>(g.codepoint)];
    glyph.advance = g.advance;
    glyph.width = static_cast<int>(g.width);
    glyph.height = static_cast<int>(g.height);
    glyph.pixels.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                        body.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  // Bytes left over mean the glyph count and the body disagree.
  return at == body.size() ? Read::Sound : Read::Damaged;
}

}  // namespace

GlyphCache::GlyphCache(std::filesystem::path dir, Log* log) : dir_(std::move(dir)), log_(log) {}

// A start hashes its fonts (over a megabyte each) while the window opens: they are mapped, not
// copied, and the hash reads them straight from the file's pages.
std::uint64_t GlyphCache::FontKey(const std::filesystem::path& fontFile, std::uint64_t seed) {
  const std::uint64_t start = 0xCBF29CE484222325ull ^ seed;
  std::uint64_t h = 0;
  bool hashed = false;
  if (const int fd = ::open(fontFile.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    struct stat st {};
    // A mapping of length zero fails, so empty files, like anything that is not a regular file, go
    // to the plain read below.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      const auto size = static_cast<std::size_t>(st.st_size);
      if (void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0); map != MAP_FAILED) {
        h = Hash(start, static_cast<const std::uint8_t*>(map), size);
        hashed = true;
        ::munmap(map, size);
      }
    }
    ::close(fd);
  }
  // The fallback hashes the same bytes from the same start, so a font gets the same key either
  // way.
  if (!hashed) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(fontFile, bytes) || bytes.empty()) return 0;
    h = Hash(start, bytes.data(), bytes.size());
  }
  // 0 is kept for a font that cannot be read, so a hash that comes out as 0 becomes 1.
  return h != 0 ? h : 1;
}

std::filesystem::path GlyphCache::EntryPath(const FaceKey& key) const {
  char name[64];
  // Font 0x1f at 32 px gives "000000000000001f-32.glyphs".
  std::snprintf(name, sizeof name, "%016llx-%d%s", static_cast<unsigned long long>(key.font), key.px,
                kSuffix);
  return dir_ / name;
}

void GlyphCache::Say(const std::string& line) {
  if (log_ != nullptr) log_->Write("glyph cache: " + line);
}

std::vector<GlyphCache::Face> GlyphCache::ReadFirstFrame(const std::filesystem::path& dir,
                                                         std::vector<std::uint64_t> fonts) {
  std::vector<Face> faces;
  for (const std::string& name : cachefile::ReadFirstFrameList(dir, kSuffix)) {
    Face f;
    // Skipped without a log line; if the face is asked for later, Find reads the entry again and
    // reports it.
    if (ReadEntry(dir / name, nullptr, f) != Read::Sound) continue;
    if (std::find(fonts.begin(), fonts.end(), f.key.font) == fonts.end()) continue;  // another font's
    faces.push_back(std::move(f));
  }
  return faces;
}

void GlyphCache::Adopt(std::vector<Face> faces) {
  if (!Enabled()) return;
  // Each face has its own allocation, so pointers Find has handed out stay valid when faces_
  // grows.
  for (Face& f : faces) faces_.push_back(std::make_unique<Face>(std::move(f)));
}

void GlyphCache::Used(const FaceKey& key) {
  if (!firstFrame_.Done()) firstFrame_.Used(EntryPath(key).filename().string());
}

GlyphCache::Face* GlyphCache::Find(const FaceKey& key) {
  if (!Enabled()) return nullptr;
  for (auto& f : faces_) {
    if (f->key == key) {
      Used(key);
      return f.get();
    }
  }
  // Spares a disk read on each repeated ask. A key stays here for the run, even once Flush has
  // written its entry.
  if (std::find(missing_.begin(), missing_.end(), key) != missing_.end()) return nullptr;
  auto face = std::make_unique<Face>();
  const std::filesystem::path path = EntryPath(key);
  switch (ReadEntry(path, &key, *face)) {
    case Read::Missing:
      missing_.push_back(key);
      return nullptr;
    case Read::Damaged:
      Say("ignoring the damaged entry " + path.filename().string() +
          "; its glyphs are drawn and written again");
      missing_.push_back(key);
      return nullptr;
    case Read::Sound:
      break;
  }
  Used(key);
  faces_.push_back(std::move(face));
  return faces_.back().get();
}

void GlyphCache::Add(const FaceKey& key, int lineSkip, char32_t codepoint, const Glyph& glyph) {
  // Keeps out glyphs that ReadEntry would reject. Negative sides are refused before the casts to
  // unsigned; a 0 x 0 glyph with no pixels passes.
  if (!Enabled() || glyph.width < 0 || glyph.height < 0 || glyph.width > static_cast<int>(kMaxSide) ||
      glyph.height > static_cast<int>(kMaxSide) ||
      glyph.pixels.size() != static_cast<std::size_t>(glyph.width) * glyph.height * 4) {
    return;
  }
  Used(key);
  auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.key == key; });
  // The line height comes from the first Add for this key; later ones only add or replace glyphs.
  if (it == pending_.end()) it = pending_.insert(pending_.end(), Pending{key, lineSkip, {}});
  it->glyphs[codepoint] = glyph;
}

void GlyphCache::Flush() {
  if (pending_.empty()) return;
  std::vector<Pending> work;
  // The queue is emptied before any writing, so glyphs whose write fails are not queued again.
  work.swap(pending_);
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  for (Pending& p : work) {
    const std::filesystem::path path = EntryPath(p.key);
    // What the entry held already stays: it is written again whole with the new glyphs in it.
    Face onDisk;
    if (ReadEntry(path, &p.key, onDisk) == Read::Sound) {
      // Queued glyphs win over stored ones: with A and B queued and B and C on disk, the new entry
      // holds the queued A and B and the stored C.
      for (auto& [cp, g] : onDisk.glyphs) p.glyphs.try_emplace(cp, std::move(g));
    }
    std::vector<std::uint8_t> body;
    // The map runs in codepoint order, so the same glyphs give the same bytes whatever order they
    // were added in.
    for (const auto& [cp, g] : p.glyphs) {
      const GlyphHeader gh{static_cast<std::uint32_t>(cp), g.advance, static_cast<std::uint32_t>(g.width),
                           static_cast<std::uint32_t>(g.height)};
      const auto* raw = reinterpret_cast<const std::uint8_t*>(&gh);
      body.insert(body.end(), raw, raw + sizeof gh);
      body.insert(body.end(), g.pixels.begin(), g.pixels.end());
    }
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.px = static_cast<std::uint32_t>(p.key.px);
    h.font = p.key.font;
    h.lineSkip = p.lineSkip;
    h.count = static_cast<std::uint32_t>(p.glyphs.size());
    h.bodySize = body.size();
    h.checksum = Checksum(body);
    // The write comes first in the condition, so each entry is still tried after a failure; the
    // flag only silences repeats of the message.
    if (!cachefile::WriteEntry(path, &h, sizeof h, body.data(), body.size()) && !writeFailed_) {
      Say("cannot write to " + dir_.string() + "; text is rasterised afresh on the next launch");
      writeFailed_ = true;
    }
  }
}

void GlyphCache::FirstFrameDone() {
  if (!Enabled()) return;
  // Shares writeFailed_ with Flush, so a directory that cannot be written is reported once between
  // them.
  if (!firstFrame_.Keep(dir_, kSuffix) && !writeFailed_) {
    Say("cannot write to " + dir_.string() + "; text is rasterised afresh on the next launch");
    writeFailed_ = true;
  }
}

}  // namespace platform
