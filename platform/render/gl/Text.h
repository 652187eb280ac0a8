// The interface's text: the fonts opened at each size, their glyphs rasterised once (or taken
// from the glyph cache, read ahead while the window opened) and kept in the atlas, and lines
// laid out, wrapped and aligned into the interface's layer. Backend-private.
#pragma once

#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/TextLines.h"
#include "platform/render/gl/CacheWarmUp.h"
#include "platform/render/gl/GlyphCache.h"
#include "platform/render/gl/Pictures.h"
#include "platform/render/gl/UiLayer.h"

namespace platform::gl {

// What shapes a glyph besides the font file (the text library's and rasteriser's versions, how
// glyphs are asked for), part of the glyph cache's keys.
std::uint64_t GlyphSeed();
// The glyph cache's keys of the regular and the bold font file.
std::array<std::uint64_t, 2> FontKeys(std::uint64_t seed);

class Text {
 public:
  Text(Log* log, Pictures& pictures) : log_(log), pictures_(pictures) {}
  ~Text();
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // Starts the text library unless something else did; without it there is no text.
  void Start();
  void SetCache(const std::filesystem::path& dir);
  // The glyphs a warm-up read for this cache's folder, taken when text is first drawn.
  void TakeWarmUp(std::shared_ptr<GlCacheWarmUp> warmUp);
  GlyphCache& Cache() { return glyphCache_; }
  // The glyphs placed in the atlas are forgotten (it was rebuilt).
  void ForgetGlyphs() { glyphs_.clear(); }

  void Draw(const UITextDraw& text, UiLayer& ui);
  Vec2 Measure(std::string_view text, float pixelSize, bool bold);

 private:
  struct Glyph {
    Region region;
    int w = 0, h = 0, advance = 0;
  };
  // A face at a size: its glyph cache entry when there is one, the font itself once a glyph has
  // to be rasterised (opened only then).
  struct Face {
    bool bold = false;
    int px = 0;
    int lineSkip = 0;
    TTF_Font* font = nullptr;
    GlyphCache::FaceKey key;  // font 0: not cached
    GlyphCache::Face* cached = nullptr;
  };

  void Write(const std::string& line);
  TTF_Font* Font(bool bold, int px);
  std::uint64_t FontKey(bool bold);
  Face* FaceFor(bool bold, int px);
  const Glyph& GlyphFor(Face& face, char32_t cp);
  void LayOut(Face& face, const UITextDraw& text);

  Log* log_;
  Pictures& pictures_;
  GlyphCache glyphCache_;
  std::shared_ptr<GlCacheWarmUp> glyphWarmUp_;  // until the first text is drawn
  std::optional<std::array<std::uint64_t, 2>> fontKeys_;
  bool ttfStarted_ = false;
  std::map<int, TTF_Font*> fonts_;
  std::map<int, Face> faces_;
  std::unordered_set<bool> fontWarned_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::vector<char32_t> codepoints_;
  std::vector<float> advances_;
  std::vector<TextLine> lines_;
};

}  // namespace platform::gl
