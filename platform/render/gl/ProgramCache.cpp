// The program binary cache: one file per program, a fixed header and the driver's bytes.
#include "platform/render/gl/ProgramCache.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/CacheFile.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// Program binaries travel through here in two directions under a key hashed from the shader texts
// and the driver's names. Load opens the one file the key names and hands its bytes back only
// after the header, the length and the checksum agree. Store merely copies a binary into a queue
// in memory, and Flush writes that queue out, so a stored program cannot be loaded before Flush
// has run. A bad entry or a failed write ends in a log line and a false return or a skipped file.
constexpr char kMagic[8] = {'S', 'B', 'P', 'R', 'O', 'G', 'R', 'M'};
constexpr std::uint32_t kFormat = 1;
// A program's binary is tens of kilobytes; a header claiming more is not ours.
constexpr std::uint64_t kMaxSize = 64ull << 20;

// hash and length repeat the key that the file name carries, so a file lying under another entry's
// name is refused.
struct Header {
  char magic[8];
  std::uint32_t format;
  std::uint32_t binaryFormat;
  std::uint64_t hash, length;
  std::uint64_t size;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 48);  // no padding: the layout on disk is the struct

// Takes the running hash as h, so calls chain over several texts. The unsigned char matters: a
// signed byte above 127 would spread ones through the upper bits.
std::uint64_t Fnv(std::uint64_t h, std::string_view bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
  return Fnv(0xCBF29CE484222325ull ^ size, {reinterpret_cast<const char*>(data), size});
}

using cachefile::File;

}  // namespace

ProgramCache::ProgramCache(std::filesystem::path dir, Log* log) : dir_(std::move(dir)), log_(log) {}

ProgramCache::Key ProgramCache::MakeKey(std::string_view vertex, std::string_view fragment,
                                        std::string_view renderer, std::string_view version) {
  // A zero byte between the parts: no two different sets of texts run together into one.
  std::uint64_t h = 0xCBF29CE484222325ull;
  std::uint64_t length = 0;
  // Each part adds its size and one for the separator: parts of 10, 20, 5 and 0 bytes give a
  // length of 39.
  for (std::string_view part : {vertex, fragment, renderer, version}) {
    h = Fnv(h, part);
    // The explicit length of 1 is needed, since a view built from the bare literal would stop at
    // the zero byte and be empty.
    h = Fnv(h, std::string_view("\0", 1));
    length += part.size() + 1;
  }
  return {h, length};
}

std::filesystem::path ProgramCache::EntryPath(const Key& key) const {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%llx.program", static_cast<unsigned long long>(key.hash),
                static_cast<unsigned long long>(key.length));
  return dir_ / name;
}

void ProgramCache::Say(const std::string& line) {
  if (log_ != nullptr) log_->Write("program cache: " + line);
}

bool ProgramCache::Load(const Key& key, Binary& out) {
  if (!Enabled()) return false;
  const std::filesystem::path path = EntryPath(key);
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;  // not stored yet: the first launch, or a new driver
  Header h{};
  // The size is bounded here, before it is used for the resize below, so a broken header cannot
  // ask for a huge allocation.
  const bool headerSound = std::fread(&h, sizeof h, 1, f.get()) == 1 &&
                           std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.format == kFormat &&
                           h.hash == key.hash && h.length == key.length && h.size >= 1 && h.size <= kMaxSize;
  if (headerSound) {
    out.bytes.resize(static_cast<std::size_t>(h.size));
    // Reading must end exactly at the end of the file: a short file and one with bytes left over
    // are both refused.
    const bool whole = std::fread(out.bytes.data(), 1, out.bytes.size(), f.get()) == out.bytes.size() &&
                       std::fgetc(f.get()) == EOF;
    if (whole && Checksum(out.bytes.data(), out.bytes.size()) == h.checksum) {
      out.format = h.binaryFormat;
      return true;
    }
  }
  out.bytes.clear();
  Say("ignoring the damaged entry " + path.filename().string() + "; the program is linked and stored again");
  return false;
}

void ProgramCache::Store(const Key& key, std::uint32_t format, const void* bytes, std::size_t size) {
  // The same bounds as in Load, so no entry is queued that Load would refuse for its size.
  if (!Enabled() || size == 0 || size > kMaxSize) return;
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  pending_.push_back({key, {format, std::vector<std::uint8_t>(b, b + size)}});
}

void ProgramCache::Flush() {
  if (pending_.empty()) return;
  std::vector<Pending> work;
  // The queue is emptied before the writes, so an entry that fails to write is dropped rather than
  // tried again.
  work.swap(pending_);
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  for (const Pending& p : work) {
    const std::filesystem::path path = EntryPath(p.key);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.binaryFormat = p.binary.format;
    h.hash = p.key.hash;
    h.length = p.key.length;
    h.size = p.binary.bytes.size();
    h.checksum = Checksum(p.binary.bytes.data(), p.binary.bytes.size());
    if (!cachefile::WriteEntry(path, &h, sizeof h, p.binary.bytes.data(), p.binary.bytes.size())) {
      if (!writeFailed_) {
        Say("cannot write to " + dir_.string() + "; programs are linked afresh on the next launch");
        writeFailed_ = true;
      }
    }
  }
}

}  // namespace platform
