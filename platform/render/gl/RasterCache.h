// Rasterised sprite pictures kept on disk between launches, so that a start does not rasterise
// the same SVG at the same size again. An entry is named by a hash of the SVG text and the size
// it was asked for, and carries its own header and a checksum of its pixels: an entry that does
// not read back whole and matching is ignored (with a log line), and the picture is rasterised
// and written again. Writes wait for Flush, so the frame that rasterises does not also wait on
// the disk. Platform-private: only the GL backend and its tests include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/CacheFile.h"

namespace platform {

class Log;

class RasterCache {
 public:
  struct Key {
    std::uint64_t hash = 0;     // of the SVG text and the seed
    std::uint64_t length = 0;   // of the SVG text
    int width = 0, height = 0;  // the size asked of the rasteriser
  };

  // Where a picture is not fully clear, with one clear pixel kept around it (clamped to the
  // picture), in pixels from its top left, inclusive; and whether every pixel is opaque.
  struct Extent {
    bool known = false;  // measured (a picture read ahead is, on the thread that read it)
    bool empty = false;  // nothing in it is visible
    bool opaque = false;
    int left = 0, top = 0, right = -1, bottom = -1;
  };
  static Extent Measure(int width, int height, const std::uint8_t* premultiplied);

  // A picture as stored: its size (which can differ from the size asked for: the rasteriser
  // keeps the drawing's shape), where it is not clear, and the pixels of that part only,
  // premultiplied RGBA rows from the top (none when nothing in it is visible). A picture that is
  // mostly clear around its drawing costs only its drawing to read.
  struct Picture {
    int width = 0, height = 0;
    Extent extent;  // always known for a picture that was loaded
    std::vector<std::uint8_t> pixels;
    int PartWidth() const { return extent.empty ? 0 : extent.right - extent.left + 1; }
    int PartHeight() const { return extent.empty ? 0 : extent.bottom - extent.top + 1; }
    // The whole picture into `out`: the part with its clear border put back around it.
    void Whole(std::vector<std::uint8_t>& out) const;
  };

  RasterCache() = default;  // off: nothing is read or written
  RasterCache(std::filesystem::path dir, Log* log);

  bool Enabled() const { return !dir_.empty(); }
  const std::filesystem::path& Dir() const { return dir_; }

  // `seed` stands for whatever else shapes the picture (the rasteriser's version).
  static Key MakeKey(std::string_view svg, int width, int height, std::uint64_t seed = 0);

  // An entry read and checked ahead of its first Load, with the key its header names.
  struct Warm {
    Key key;
    Picture picture;
  };

  // The entries the first-frame list of `dir` names, each checked as Load checks it; one that is
  // missing or not sound is left out (Load then finds it and says so). Safe on any thread: a start
  // runs it on a thread of its own while the window opens.
  static std::vector<Warm> ReadFirstFrame(const std::filesystem::path& dir);
  // Pictures being read ahead (ReadFirstFrame's result to come): the first Load waits for them
  // and gives them out before it looks on disk.
  void Prefetch(std::future<std::vector<Warm>> warm);

  // True, with the picture, when a sound entry for the key exists.
  bool Load(const Key& key, Picture& out);
  // Queues the picture (the whole of it, `width` x `height`) for the next Flush; `known`: its
  // extent when it was measured already.
  void Store(const Key& key, int width, int height, const std::uint8_t* pixels,
             const Extent* known = nullptr);
  // Writes what Store queued; each entry goes to a temporary file first and is renamed into
  // place, so a crash mid-write leaves no half entry under the real name.
  void Flush();

  // The first frame is drawn: the entries it loaded or stored become the first-frame list,
  // written when it differs from the one on disk (after Flush, so it names written entries).
  // Pictures read ahead and not asked for are let go.
  void FirstFrameDone();

  std::filesystem::path EntryPath(const Key& key) const;

 private:
  struct Pending {
    Key key;
    int width, height;
    Extent extent;
    std::vector<std::uint8_t> pixels;  // the part inside the extent
  };
  void Say(const std::string& line);

  std::filesystem::path dir_;
  Log* log_ = nullptr;
  std::vector<Pending> pending_;
  bool writeFailed_ = false;  // said once; a full or read-only disk is not worth a line per picture
  std::future<std::vector<Warm>> warming_;
  std::vector<Warm> warm_;
  cachefile::FirstFrameRecord firstFrame_;
};

}  // namespace platform
