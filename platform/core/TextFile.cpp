// Reading a small file whole.
#include "platform/core/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace platform {

// Checks the path's status first, then reads the bytes in 8 KB blocks; `error` is written only on
// failure.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  text.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "does not exist";
    return false;
  }
  // Opening a folder for reading can succeed on Linux and fail only at the first read, so it is
  // caught here.
  if (std::filesystem::is_directory(status)) {
    error = "is a folder, not a file";
    return false;
  }
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    error = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may overwrite errno.
  const int err = errno;
  std::fclose(f);
  if (failed) {
    error = std::string("cannot be read (") + std::strerror(err) + ")";
    // Drops the blocks read before the error, so a failure never leaves partial text.
    text.clear();
    return false;
  }
  return true;
}

}  // namespace platform
