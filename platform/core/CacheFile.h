// What the caches on disk (pictures, glyphs, programs, clips) share: a file that closes itself, a
// checksum quick enough for megabytes, an entry written whole or not at all, and the list of a
// folder's entries that the last launch's first frame drew.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::cachefile {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Eight bytes a step: checking a full-screen picture or a scene's music must cost far less than
// making it again. The entries on disk hold this exact sum, so it must not change.
inline std::uint64_t Checksum(const void* data, std::size_t size, std::uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = seed ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

// Writes `header`, `body` and `trailer` to a file beside `path` and renames it into place, so a
// reader never sees half an entry. False, with nothing left behind, when a step fails.
inline bool WriteEntry(const std::filesystem::path& path, const void* header, std::size_t headerSize,
                       const void* body, std::size_t bodySize, const void* trailer = nullptr,
                       std::size_t trailerSize = 0) {
  const std::filesystem::path tmp = path.string() + ".tmp" + std::to_string(::getpid());
  bool ok = false;
  {
    File f(std::fopen(tmp.c_str(), "wb"));
    ok = f && (headerSize == 0 || std::fwrite(header, headerSize, 1, f.get()) == 1) &&
         (bodySize == 0 || std::fwrite(body, 1, bodySize, f.get()) == bodySize) &&
         (trailerSize == 0 || std::fwrite(trailer, trailerSize, 1, f.get()) == 1);
    if (f) ok = std::fclose(f.release()) == 0 && ok;
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(tmp, path, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(tmp, ec);
  return ok;
}

// The first-frame list: the names of the entries a launch's first frame drew, one a line, so that
// the next launch can read them before its window is open. It is only a hint: a line that is not
// a plain entry name of this folder is skipped, and each entry it names is checked as usual.
constexpr const char* kFirstFrameList = "first-frame";
constexpr std::size_t kMaxListed = 256;

inline bool PlainEntryName(const std::string& name, std::string_view suffix) {
  if (name.empty() || name.size() > 96 || name.size() <= suffix.size() ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  for (char c : name) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
    if (!ok) return false;
  }
  return name.find("..") == std::string::npos;
}

inline std::vector<std::string> ReadFirstFrameList(const std::filesystem::path& dir,
                                                   std::string_view suffix) {
  std::vector<std::string> names;
  std::ifstream in(dir / kFirstFrameList);
  for (std::string line; names.size() < kMaxListed && std::getline(in, line);) {
    if (PlainEntryName(line, suffix)) names.push_back(line);
  }
  return names;
}

// Written whole or not at all, like an entry; false when it could not be.
inline bool WriteFirstFrameList(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + '\n';
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return WriteEntry(dir / kFirstFrameList, text.data(), text.size(), nullptr, 0);
}

// The entries a launch's first frame used, in the order it first used them; once the frame is
// over they become the folder's first-frame list, written only when it says something else.
class FirstFrameRecord {
 public:
  bool Done() const { return done_; }
  void Used(std::string name) {
    if (done_ || std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    names_.push_back(std::move(name));
  }
  // Once; later calls do nothing. False only when the list had to be written and could not.
  bool Keep(const std::filesystem::path& dir, std::string_view suffix) {
    if (done_) return true;
    done_ = true;
    std::vector<std::string> names;
    names.swap(names_);
    if (names.size() > kMaxListed) names.resize(kMaxListed);
    return names == ReadFirstFrameList(dir, suffix) || WriteFirstFrameList(dir, names);
  }

 private:
  std::vector<std::string> names_;
  bool done_ = false;
};

}  // namespace platform::cachefile
