// Linked GL programs kept on disk between launches as the driver's own binaries
// (glGetProgramBinary), so that a start loads them instead of compiling and linking the shaders
// again. An entry is named by a hash of the shaders' text and of the driver that made it
// (GL_RENDERER and GL_VERSION); it carries its own header and a checksum of the binary. An entry
// that does not read back whole and matching is ignored with a log line; one the driver refuses
// is linked from source again; either way the fresh binary is written in its place. Writes wait
// for Flush, so the frame that links does not also wait on the disk. Platform-private: only the
// GL backend and its tests include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log;

class ProgramCache {
 public:
  struct Key {
    std::uint64_t hash = 0;    // of the shaders' text and the driver's names
    std::uint64_t length = 0;  // of all of that text
  };

  struct Binary {
    std::uint32_t format = 0;  // the driver's binary format, as glGetProgramBinary gave it
    std::vector<std::uint8_t> bytes;
  };

  ProgramCache() = default;  // off: nothing is read or written
  ProgramCache(std::filesystem::path dir, Log* log);

  bool Enabled() const { return !dir_.empty(); }

  static Key MakeKey(std::string_view vertex, std::string_view fragment, std::string_view renderer,
                     std::string_view version);

  // True, with the binary, when a sound entry for the key exists.
  bool Load(const Key& key, Binary& out);
  // Queues the binary for the next Flush.
  void Store(const Key& key, std::uint32_t format, const void* bytes, std::size_t size);
  // Writes what Store queued, each entry to a temporary file first and renamed into place.
  void Flush();

  std::filesystem::path EntryPath(const Key& key) const;

 private:
  struct Pending {
    Key key;
    Binary binary;
  };
  void Say(const std::string& line);

  std::filesystem::path dir_;
  Log* log_ = nullptr;
  std::vector<Pending> pending_;
  bool writeFailed_ = false;  // said once
};

}  // namespace platform
