// Rasterised glyphs kept on disk between launches, so that a start draws its text without
// opening a font or rasterising a glyph. One entry per face and size holds every glyph drawn at
// that size so far and the face's line height. An entry is named by a hash of the font file's
// bytes (with the text libraries' versions folded in) and the size, and carries its own header
// and a checksum of the glyphs: an entry that does not read back whole and matching is ignored
// (with a log line), and its glyphs are rasterised and written again. New glyphs wait for Flush,
// which merges them into their entry on disk, so the frame that rasterises does not also wait on
// the disk. Platform-private: only the GL backend and its tests include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/CacheFile.h"

namespace platform {

class Log;

class GlyphCache {
 public:
  // A face at a size: `font` is FontKey's hash of the font file.
  struct FaceKey {
    std::uint64_t font = 0;
    int px = 0;
    bool operator==(const FaceKey&) const = default;
  };

  struct Glyph {
    int advance = 0;
    int width = 0, height = 0;         // 0 × 0: nothing to draw (a space)
    std::vector<std::uint8_t> pixels;  // premultiplied RGBA rows from the top
  };

  struct Face {
    FaceKey key;
    int lineSkip = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
  };

  GlyphCache() = default;  // off: nothing is read or written
  GlyphCache(std::filesystem::path dir, Log* log);

  bool Enabled() const { return !dir_.empty(); }
  const std::filesystem::path& Dir() const { return dir_; }

  // The hash that names a font file's entries: of its bytes and `seed` (the versions of whatever
  // rasterises it). 0 when the file cannot be read.
  static std::uint64_t FontKey(const std::filesystem::path& fontFile, std::uint64_t seed);

  // The entries the first-frame list of `dir` names whose font is one of `fonts` (FontKey
  // hashes), each checked as Find checks it; others are left out. Safe on any thread: a start
  // runs it on a thread of its own while the window opens.
  static std::vector<Face> ReadFirstFrame(const std::filesystem::path& dir, std::vector<std::uint64_t> fonts);
  // Faces read ahead (ReadFirstFrame's): Find gives them out before it looks on disk.
  void Adopt(std::vector<Face> faces);

  // The face's glyphs so far, read on first ask; null when it has no sound entry. The caller may
  // take glyphs' pixels out of it (the face stays in memory for the whole run).
  Face* Find(const FaceKey& key);
  // A glyph rasterised afresh, queued for the next Flush.
  void Add(const FaceKey& key, int lineSkip, char32_t codepoint, const Glyph& glyph);
  // Merges what Add queued into the entries on disk; each entry is written whole to a temporary
  // file and renamed into place.
  void Flush();
  // The first frame is drawn: the entries it used become the first-frame list, written when it
  // differs from the one on disk (after Flush, so it names written entries).
  void FirstFrameDone();

  std::filesystem::path EntryPath(const FaceKey& key) const;

 private:
  struct Pending {
    FaceKey key;
    int lineSkip;
    std::map<char32_t, Glyph> glyphs;
  };
  void Say(const std::string& line);
  void Used(const FaceKey& key);

  std::filesystem::path dir_;
  Log* log_ = nullptr;
  std::vector<Pending> pending_;
  std::vector<std::unique_ptr<Face>> faces_;  // found so far (a few sizes)
  std::vector<FaceKey> missing_;              // asked for and not on disk: not looked for again
  bool writeFailed_ = false;                  // said once
  cachefile::FirstFrameRecord firstFrame_;
};

}  // namespace platform
