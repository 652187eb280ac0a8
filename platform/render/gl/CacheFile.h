// What the backend's caches on disk share: a file that closes itself, and an entry written whole
// or not at all.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace platform::cachefile {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes `header` then `body` to a file beside `path` and renames it into place, so a reader
// never sees half an entry. False, with nothing left behind, when a step fails.
inline bool WriteEntry(const std::filesystem::path& path, const void* header, std::size_t headerSize,
                       const void* body, std::size_t bodySize) {
  const std::filesystem::path tmp = path.string() + ".tmp" + std::to_string(::getpid());
  bool ok = false;
  {
    File f(std::fopen(tmp.c_str(), "wb"));
    ok = f && std::fwrite(header, headerSize, 1, f.get()) == 1 &&
         (bodySize == 0 || std::fwrite(body, 1, bodySize, f.get()) == bodySize);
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

}  // namespace platform::cachefile
