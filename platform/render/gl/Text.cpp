// The interface's text: fonts, faces from the glyph cache or the font, glyphs into the atlas, and
// lines laid out and aligned in their rectangle.
#include "platform/render/gl/Text.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace platform::gl {

namespace {

constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Rounds to whole pixels within 4 to 256, with 16 standing in for NaN or infinity: 12.5 gives 13,
// 1000 gives 256. The upper bound matters to GlyphFor, whose key leaves nine bits for the size.
int PixelSize(float size) {
  return std::clamp(static_cast<int>(std::lround(std::isfinite(size) ? size : 16.0f)), 4, 256);
}

void Decode(std::string_view s, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length, 0 for a byte that cannot start one. For
    // C3 A9, C3 >> 5 is 6, so the length is 2 and cp starts at 3; A9 adds its low six bits, 0x29,
    // which makes U+00E9.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // Checked before the loop, so a sequence cut off at the end of the text is never read past it.
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');  // a broken byte shows as one replacement mark and is skipped
      // Only the lead byte is skipped, so a good character right after a broken sequence is still
      // decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

}  // namespace

// What shapes a glyph besides the font file: the versions of the text library and of the
// rasteriser under it, and how the backend asks for glyphs (light hinting, blended), all part
// of the glyph cache's keys.
std::uint64_t GlyphSeed() {
  const SDL_version* v = TTF_Linked_Version();
  // These stay 0 when the library cannot be started, and the seed is then made without the
  // rasteriser's version.
  int ftMajor = 0, ftMinor = 0, ftPatch = 0;
  // The rasteriser's version is known once the library is started.
  const bool startedHere = TTF_WasInit() == 0 && TTF_Init() == 0;
  if (TTF_WasInit() != 0) TTF_GetFreeTypeVersion(&ftMajor, &ftMinor, &ftPatch);
  // Balances the TTF_Init above, so the library is left as it was found.
  if (startedHere) TTF_Quit();
  std::uint64_t seed =
      (static_cast<std::uint64_t>(v->major) << 56) | (static_cast<std::uint64_t>(v->minor) << 48) |
      (static_cast<std::uint64_t>(v->patch) << 40) | (static_cast<std::uint64_t>(ftMajor) << 32) |
      (static_cast<std::uint64_t>(ftMinor) << 24) | (static_cast<std::uint64_t>(ftPatch) << 16);
  // The versions fill bits 16 and up, so these two values land in bits the versions leave clear.
  return seed ^ (static_cast<std::uint64_t>(TTF_HINTING_LIGHT) << 8) ^ 0xB1u;
}

std::array<std::uint64_t, 2> FontKeys(std::uint64_t seed) {
  // Regular first, then bold: Text::FontKey indexes the pair in this order.
  return {GlyphCache::FontKey(kFontRegular, seed), GlyphCache::FontKey(kFontBold, seed)};
}

// Fonts are closed while the library still runs, and the library is stopped only if Start was what
// started it.
Text::~Text() {
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  if (ttfStarted_) TTF_Quit();
}

void Text::Write(const std::string& line) {
  if (log_ != nullptr) log_->Write(line);
}

void Text::Start() {
  if (TTF_WasInit() == 0) {
    if (TTF_Init() != 0) {
      Write(std::string("GL backend: text is not available: ") + TTF_GetError());
    } else {
      ttfStarted_ = true;
    }
  }
}

void Text::SetCache(const std::filesystem::path& dir) {
  // Flushed before the assignment below replaces the old cache object.
  glyphCache_.Flush();
  glyphCache_ = dir.empty() ? GlyphCache() : GlyphCache(dir, log_);
  fontKeys_.reset();
  // Faces hold the old cache's keys and pointers to its entries, so they must go with it. Glyphs
  // already in the atlas do not depend on the cache and stay.
  faces_.clear();
}

void Text::TakeWarmUp(std::shared_ptr<GlCacheWarmUp> warmUp) {
  // Taken only when it was read from the directory in use, so SetCache has to come first;
  // otherwise it is dropped and FontKey works the keys out itself.
  if (glyphCache_.Enabled() && warmUp->glyphDir == glyphCache_.Dir()) glyphWarmUp_ = std::move(warmUp);
}

// The layer is opened even when there is nothing to draw. Decode fills codepoints_ and LayOut
// fills lines_ with index ranges into it; both are scratch that the next Draw overwrites, and
// Measure reuses codepoints_ too.
void Text::Draw(const UITextDraw& text, UiLayer& ui) {
  if (!ui.IsOpen()) ui.Begin();
  if (text.text.empty() || text.color.a <= 0.0f) return;
  int px = PixelSize(text.pixelSize);
  Face* face = FaceFor(text.bold, px);
  if (face == nullptr) return;
  std::uint32_t rgba = PackPremultiplied(text.color);
  Decode(text.text, codepoints_);
  LayOut(*face, text);
  float lineSkip = static_cast<float>(face->lineSkip);
  float blockH = lineSkip * static_cast<float>(lines_.size());
  const Rect& r = text.rect;
  int vertical = static_cast<int>(text.align) / 3;    // 0 top, 1 middle, 2 bottom
  int horizontal = static_cast<int>(text.align) % 3;  // 0 left, 1 centre, 2 right
  // y runs upwards, and top is the upper edge of the first line. For the middle case, a rectangle
  // at y 100 of height 50 with a 20-high block gives 135, so the block spans 135 to 115 with 15
  // left on either side.
  float top = vertical == 0   ? r.y + r.height
              : vertical == 1 ? r.y + (r.height + blockH) * 0.5f
                              : r.y + blockH;
  for (std::size_t li = 0; li < lines_.size(); ++li) {
    const TextLine& line = lines_[li];
    float x = horizontal == 0   ? r.x
              : horizontal == 1 ? r.x + (r.width - line.width) * 0.5f
                                : r.x + r.width - line.width;
    // Lines start at whole coordinates and advances are whole numbers, so each glyph quad stays on
    // whole coordinates along the line.
    float lineTop = std::round(top - lineSkip * static_cast<float>(li));
    x = std::round(x);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = GlyphFor(*face, codepoints_[i]);
      if (g.region.texture != 0 && g.w > 0) {
        // v1 goes to the lower edge and v0 to the upper one, because y runs upwards here. A glyph
        // without a picture, such as a space, skips this but still moves x on.
        ui.AddQuad(g.region, x, lineTop - static_cast<float>(g.h), x + static_cast<float>(g.w), lineTop,
                   g.region.u0, g.region.v1, g.region.u1, g.region.v0, rgba);
      }
      x += static_cast<float>(g.advance);
    }
  }
}

// Measures one line: '\n' does not break it and nothing wraps. Glyphs not met before are made on
// the way, as in Draw. Without a face the size is an estimate from the byte count: 10 bytes at 20
// pixels give 110 by 23.4.
Vec2 Text::Measure(std::string_view text, float pixelSize, bool bold) {
  int px = PixelSize(pixelSize);
  Face* face = FaceFor(bold, px);
  if (face == nullptr) return {0.55f * px * static_cast<float>(text.size()), 1.17f * px};
  Decode(text, codepoints_);
  float w = 0;
  for (char32_t c : codepoints_) w += static_cast<float>(GlyphFor(*face, c).advance);
  return {w, static_cast<float>(face->lineSkip)};
}

TTF_Font* Text::Font(bool bold, int px) {
  // Returns before anything is remembered, so a font asked for too early can still be opened once
  // the library runs.
  if (!ttfStarted_ && TTF_WasInit() == 0) return nullptr;
  int key = px * 2 + (bold ? 1 : 0);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(bold ? kFontBold : kFontRegular, px);
  // The insert succeeds once per weight, so a missing font file is logged once and not again for
  // each size.
  if (f == nullptr && fontWarned_.insert(bold).second) {
    Write(std::string("GL backend: cannot open the font ") + (bold ? kFontBold : kFontRegular) + ": " +
          TTF_GetError());
  }
  if (f != nullptr) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // A failure is kept as null too, so the file is not tried again on every call.
  fonts_[key] = f;
  return f;
}

// The glyph cache's hash of the regular (0) or bold (1) font file; 0 when there is no cache.
std::uint64_t Text::FontKey(bool bold) {
  if (!glyphCache_.Enabled()) return 0;
  if (!fontKeys_ && glyphWarmUp_) {
    // The warm-up is used once: its keys spare hashing the font files here, its faces go into the
    // cache before FaceFor looks there, and it is then let go.
    GlCacheWarmUp::Glyphs warm = glyphWarmUp_->glyphs.get();
    fontKeys_ = warm.fonts;
    glyphCache_.Adopt(std::move(warm.faces));
    glyphWarmUp_.reset();
  }
  if (!fontKeys_) fontKeys_ = FontKeys(GlyphSeed());
  return (*fontKeys_)[bold ? 1 : 0];
}

// The face at the size, from the glyph cache when it has an entry for it, else from the font;
// null when neither can give text.
Text::Face* Text::FaceFor(bool bold, int px) {
  const int key = px * 2 + (bold ? 1 : 0);
  auto it = faces_.find(key);
  // A face that could not be had stays in the map with no line height and no font, and gives null
  // here without another attempt.
  if (it != faces_.end())
    return it->second.lineSkip > 0 || it->second.font != nullptr ? &it->second : nullptr;
  Face& face = faces_[key];
  face.bold = bold;
  face.px = px;
  face.key = {FontKey(bold), px};
  if (face.key.font != 0) face.cached = glyphCache_.Find(face.key);
  // An entry without a positive line height counts as missing, since its lines would fall on top
  // of one another. With a good entry the font file is not opened here; GlyphFor opens it when a
  // glyph is lacking.
  if (face.cached != nullptr && face.cached->lineSkip > 0) {
    face.lineSkip = face.cached->lineSkip;
    return &face;
  }
  face.cached = nullptr;
  face.font = Font(bold, px);
  if (face.font == nullptr) return nullptr;
  face.lineSkip = TTF_FontLineSkip(face.font);
  return &face;
}

const Text::Glyph& Text::GlyphFor(Face& face, char32_t cp) {
  // Bit 0 is the weight, bits 1 to 9 the size and the rest the character: 'A' (65) at 16 pixels
  // regular gives 65 * 1024 + 32 = 66592.
  std::uint64_t key = (static_cast<std::uint64_t>(cp) << 10) | (static_cast<std::uint64_t>(face.px) << 1) |
                      (face.bold ? 1u : 0u);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (face.cached != nullptr) {
    auto c = face.cached->glyphs.find(cp);
    if (c != face.cached->glyphs.end()) {
      g.advance = c->second.advance;
      // A width of 0 marks a glyph that only advances, such as a space; it takes no room in the
      // atlas.
      if (c->second.width > 0) {
        g.w = c->second.width;
        g.h = c->second.height;
        g.region = pictures_.AddToAtlas(g.w, g.h, c->second.pixels.data());
      }
      face.cached->glyphs.erase(c);  // in the atlas now; a rebuilt atlas has the font draw it again
      return glyphs_.emplace(key, g).first->second;
    }
  }
  // A face from the cache gets its font only now, at the first glyph its entry does not hold.
  if (face.font == nullptr) face.font = Font(face.bold, face.px);
  TTF_Font* font = face.font;
  // An empty glyph with no picture is remembered, so later frames do not come back to the font for
  // it.
  if (font == nullptr) return glyphs_.emplace(key, g).first->second;
  // A character the font lacks is drawn as '?' but cached under its own code, so the next launch
  // finds it without asking the font.
  const char32_t asked = cp;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphIsProvided32(font, cp) == 0) cp = U'?';
  if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
  GlyphCache::Glyph stored{.advance = g.advance};
  if (cp != U' ' && cp != U'\t') {
    // Rendered white so that the quad's colour alone tints it, and one atlas picture serves text
    // of every colour.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
    if (s != nullptr) {
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s);
      if (rgba != nullptr) {
        g.w = rgba->w;
        g.h = rgba->h;
        g.region = pictures_.Upload(rgba);
        SDL_FreeSurface(rgba);
        if (face.key.font != 0) {
          stored.width = g.w;
          stored.height = g.h;
          // Read straight after Upload, before another picture is handled.
          stored.pixels = pictures_.Premultiplied();
        }
      }
    }
  }
  if (face.key.font != 0) glyphCache_.Add(face.key, face.lineSkip, asked, stored);
  return glyphs_.emplace(key, g).first->second;
}

// Lines of codepoints_ (see TextLines.h): hard breaks at '\n', soft ones at spaces to fit.
void Text::LayOut(Face& face, const UITextDraw& text) {
  // One advance per code point, index for index, as BreakLines takes them side by side. This also
  // makes every glyph of the text before Draw starts adding quads.
  advances_.clear();
  for (char32_t cp : codepoints_) advances_.push_back(static_cast<float>(GlyphFor(face, cp).advance));
  BreakLines(codepoints_, advances_, text.rect.width, text.wrap, lines_);
}

}  // namespace platform::gl
