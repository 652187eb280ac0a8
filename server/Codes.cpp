/*
 * Makes the private and public codes and moves them to and from a small two-line text file.
 * MakeCodes fills them from random bytes, WriteCodesFile replaces the file through a temporary one
 * beside it, and ReadCodesFile accepts it again only if both codes pass their format checks. No
 * state is kept between calls, and each function reports failure through its return value and the
 * error text.
 */
#include "server/Codes.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/ScoreServer.h"

namespace scores {

namespace {

// One getrandom call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// goes on from filled until the whole buffer is random.
bool RandomBytes(unsigned char* data, std::size_t size, std::string& error) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::getrandom(data + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::string("the system's random source failed: ") + std::strerror(errno);
      return false;
    }
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool MakeCodes(Codes& codes, std::string& error) {
  static constexpr char kPrivateAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  static constexpr char kHex[] = "0123456789abcdef";
  // The first 44 bytes give one private symbol each; the last 12 give two hex digits each, so the
  // public code has 24 characters. A byte 0xA7 there becomes "a7".
  unsigned char bytes[44 + 12];
  if (!RandomBytes(bytes, sizeof bytes, error)) return false;
  // 64 symbols: six bits of each byte, so every symbol is equally likely.
  codes.privateCode.clear();
  for (int i = 0; i < 44; ++i) codes.privateCode.push_back(kPrivateAlphabet[bytes[i] & 63]);
  codes.publicCode.clear();
  for (int i = 0; i < 12; ++i) {
    codes.publicCode.push_back(kHex[bytes[44 + i] >> 4]);
    codes.publicCode.push_back(kHex[bytes[44 + i] & 15]);
  }
  std::memset(bytes, 0, sizeof bytes);
  return true;
}

CodesFileState ReadCodesFile(const std::filesystem::path& path, Codes& codes, std::string& error) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link ends as Unreadable, not
  // Missing. The not_found test comes before ec is looked at because a missing file can set ec as
  // well.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return CodesFileState::Missing;
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) {
    error = "cannot read " + path.string() + ": " + (ec ? ec.message() : std::strerror(errno));
    return CodesFileState::Unreadable;
  }
  // Two short lines; anything much longer is not ours, and is not read whole.
  std::string content(4096, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad()) {
    error = "cannot read " + path.string();
    return CodesFileState::Unreadable;
  }
  content.resize(static_cast<std::size_t>(in.gcount()));
  std::istringstream text(content);
  Codes read;
  std::string line;
  int lines = 0;
  while (std::getline(text, line)) {
    if (line.empty()) continue;
    ++lines;
    const auto equals = line.find('=');
    const std::string key = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    if (key == "privateCode") read.privateCode = value;
    if (key == "publicCode") read.publicCode = value;
  }
  // Blank lines are not counted. Two lines with the same key also pass the count, but then the
  // other code is still empty when its format is checked. The caller's codes are assigned only
  // after this test, so a failed read leaves them as they were.
  if (lines != 2 || !IsPrivateCode(read.privateCode) || !IsPublicCode(read.publicCode)) {
    error = path.string() + " does not hold a private and a public code in their formats";
    return CodesFileState::Damaged;
  }
  codes = read;
  return CodesFileState::Loaded;
}

bool WriteCodesFile(const std::filesystem::path& path, const Codes& codes, std::string& error) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  ::unlink(temporary.c_str());
  // O_EXCL refuses a name that already exists, which is why a leftover temporary is unlinked
  // first.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = "privateCode=" + codes.privateCode + "\npublicCode=" + codes.publicCode + "\n";
  bool ok = ::fchmod(fd, 0600) == 0;  // whatever the umask
  // A write may take only part of the text; the loop continues after the bytes already written.
  for (std::size_t written = 0; ok && written < text.size();) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // The close and unlink calls below may change errno, so the reason for a failed write or sync is
  // kept here.
  const int savedErrno = errno;
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path.string() + ": " + std::strerror(ok ? errno : savedErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename is an entry in the folder, so the folder is synced too for it to survive a power
  // loss. The new file is already in place by now, so a failure here is not reported.
  if (const int dir =
          ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace scores
