// The GL ES 3.0 backend: the texture atlas, the sprite batcher, masks through the stencil, the
// world target at the render scale, the post pass, the UI layer with its glyph atlas, and
// screenshots.
#include "platform/render/gl/GlBackend.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/ResourceStore.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextLines.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlyphCache.h"
#include "platform/render/gl/ProgramCache.h"
#include "platform/render/gl/RasterCache.h"

namespace platform {

// What a start reads of the caches before its window is open (see WarmUpGlCaches).
class GlCacheWarmUp {
 public:
  struct Glyphs {
    std::array<std::uint64_t, 2> fonts{};  // FontKey of the regular and the bold face
    std::vector<GlyphCache::Face> faces;
  };
  std::filesystem::path spriteDir, glyphDir;
  std::future<std::vector<RasterCache::Warm>> pictures;
  std::future<Glyphs> glyphs;
};

namespace {

constexpr int kPageSize = 2048;
// The first page is smaller: a driver clears every page it makes, and a menu's art fits in a
// quarter of a full page. Pages after it are full size.
constexpr int kFirstPageSize = 1024;
constexpr int kMaxPages = 6;
// Pictures with a texture each count against the atlas too, so that pictures drawn at ever new
// sizes (a window being resized) cannot grow the memory without end.
constexpr long long kMaxSingleTexels = 3LL * kPageSize * kPageSize;
constexpr int kMaxQuadsPerDraw = 16384;
// Above this much overdraw the world's opaque cores go into the depth buffer first (see
// DrawOcclusion); below it the pass would cost more than it spares.
constexpr double kOcclusionOverdraw = 2.0;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Opaque cores smaller than this on screen (in pixels) are left out of the occlusion pass.
constexpr float kMinCorePixels = 16.0f * 16.0f;
// World pictures up to this size (in texels, each side) are searched for an opaque core.
constexpr int kMaxCoreSize = 512;
// UI rectangles of one colour at least this large (in pixels) are drawn without the texture.
constexpr float kSolidPixels = 128.0f * 128.0f;
// The post pass's effects, one bit each; a program is built for each set in use.
enum PostEffect : unsigned {
  kPostBloom = 1,
  kPostAberration = 2,
  kPostDistortion = 4,
  kPostColor = 8,
  kPostVignette = 16,
  kPostVariants = 32,
};
// Linked once the first frame is shown, one a frame, so that their first use does not wait: the
// masks, the bloom steps, and the post programs of the game's usual looks (bloom alone, the
// slow motion's, the rainbow's hue shift).
constexpr unsigned kPrelinkedPosts[] = {
    kPostBloom, kPostBloom | kPostAberration | kPostDistortion | kPostVignette,
    kPostBloom | kPostColor};  // 65536 vertices: the reach of 16-bit indices
constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// What shapes a glyph besides the font file: the versions of the text library and of the
// rasteriser under it, and how the backend asks for glyphs (light hinting, blended), all part
// of the glyph cache's keys.
std::uint64_t GlyphSeed() {
  const SDL_version* v = TTF_Linked_Version();
  int ftMajor = 0, ftMinor = 0, ftPatch = 0;
  // The rasteriser's version is known once the library is started.
  const bool startedHere = TTF_WasInit() == 0 && TTF_Init() == 0;
  if (TTF_WasInit() != 0) TTF_GetFreeTypeVersion(&ftMajor, &ftMinor, &ftPatch);
  if (startedHere) TTF_Quit();
  std::uint64_t seed =
      (static_cast<std::uint64_t>(v->major) << 56) | (static_cast<std::uint64_t>(v->minor) << 48) |
      (static_cast<std::uint64_t>(v->patch) << 40) | (static_cast<std::uint64_t>(ftMajor) << 32) |
      (static_cast<std::uint64_t>(ftMinor) << 24) | (static_cast<std::uint64_t>(ftPatch) << 16);
  return seed ^ (static_cast<std::uint64_t>(TTF_HINTING_LIGHT) << 8) ^ 0xB1u;
}

// The glyph cache's keys of the regular and the bold font file.
std::array<std::uint64_t, 2> FontKeys(std::uint64_t seed) {
  return {GlyphCache::FontKey(kFontRegular, seed), GlyphCache::FontKey(kFontBold, seed)};
}

struct Vertex {
  float x, y, u, v;
  std::uint32_t rgba;
  float z = 0.0f;  // the place in the world's drawing order, for the occlusion pass
};

std::uint32_t PackPremultiplied(const Color& c) {
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  float a = std::clamp(c.a, 0.0f, 1.0f);
  return byte(c.r * a) | (byte(c.g * a) << 8) | (byte(c.b * a) << 16) | (byte(a) << 24);
}

// Raster sizes come in steps of √2 so that small changes of size reuse the cached picture.
int BucketSize(float pixels, int maxSize) {
  int size = 8;
  while (size < maxSize) {
    if (static_cast<float>(size) >= pixels) return size;
    int mid = size + size / 2;
    if (static_cast<float>(mid) >= pixels) return std::min(mid, maxSize);
    size *= 2;
  }
  return maxSize;
}

struct Region {
  GLuint texture = 0;  // 0: nothing to draw (a picture that failed to load)
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  // The part of the sprite's rectangle the texels cover, from its bottom left: less than the
  // whole when the picture's transparent border was trimmed away.
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  bool opaque = false;  // every texel fully opaque (known for whole, untrimmed pictures only)
  // The opaque core, in the same measure: a rectangle the picture covers fully, so that a
  // sprite drawn opaque hides whatever lies under it there. Empty when cx1 <= cx0.
  float cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  bool HasCore() const { return cx1 > cx0 && cy1 > cy0; }
};

// The area of a sprite's whole rectangle, in world units squared.
float Area(const SpriteQuad& q) {
  return std::abs(q.axisX.x * q.axisY.y - q.axisX.y * q.axisY.x);
}

// The largest rectangle of texels that are opaque together with their eight neighbours (the
// picture's outside counts as clear), as a part of the picture from its bottom left. A filtered
// sample anywhere inside it reads only opaque texels, so it comes out opaque exactly.
void FindOpaqueCore(int w, int h, const std::uint8_t* premultiplied, Region& reg, std::vector<int>& scratch) {
  reg.cx0 = reg.cy0 = reg.cx1 = reg.cy1 = 0;
  if (w < 3 || h < 3) return;
  auto opaque = [&](int x, int y) {
    return premultiplied[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 255;
  };
  // run[x]: the opaque texels of column x that end at this row; heights[x]: the eroded ones.
  scratch.assign(static_cast<std::size_t>(w) * 3 + 1, 0);
  int* run = scratch.data();
  int* heights = run + w;
  int* stack = heights + w;
  long long best = 0;
  int bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;  // texels [bx0, bx1) x [by0, by1), rows from the top
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) run[x] = opaque(x, y) ? run[x] + 1 : 0;
    // Row y - 1 is eroded where rows y - 2 .. y are opaque in its column and both neighbours.
    if (y < 2) continue;
    const int row = y - 1;
    for (int x = 0; x < w; ++x) {
      const bool eroded = x >= 1 && x + 1 < w && run[x - 1] >= 3 && run[x] >= 3 && run[x + 1] >= 3;
      heights[x] = eroded ? heights[x] + 1 : 0;
    }
    // The largest rectangle under the histogram of heights, ending at `row`.
    int top = 0;
    for (int x = 0; x <= w; ++x) {
      const int hx = x < w ? heights[x] : 0;
      while (top > 0 && heights[stack[top - 1]] >= hx) {
        const int hh = heights[stack[--top]];
        const int left = top > 0 ? stack[top - 1] + 1 : 0;
        const long long area = static_cast<long long>(hh) * (x - left);
        if (area > best) {
          best = area;
          bx0 = left;
          bx1 = x;
          by0 = row - hh + 1;
          by1 = row + 1;
        }
      }
      stack[top++] = x;
    }
  }
  if (best == 0) return;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  reg.cx0 = static_cast<float>(bx0) / fw;
  reg.cx1 = static_cast<float>(bx1) / fw;
  reg.cy0 = 1.0f - static_cast<float>(by1) / fh;
  reg.cy1 = 1.0f - static_cast<float>(by0) / fh;
}

// Scratch buffers of pixels above this size are given back after use instead of kept.
constexpr std::size_t kKeptScratchBytes = 256 * 1024;

// Pages of RGBA textures filled shelf by shelf. Pictures too big for a page get a texture each.
class Atlas {
 public:
  ~Atlas() { Clear(); }

  void Clear() {
    staged_.clear();
    stagedBytes_.clear();
    for (Page& p : pages_) glDeleteTextures(1, &p.texture);
    pages_.clear();
    for (GLuint t : singles_) glDeleteTextures(1, &t);
    singles_.clear();
    singleTexels_ = 0;
  }

  // Stores premultiplied pixels (w × h, rows from the top); false when the atlas is full.
  bool Add(int w, int h, const std::uint8_t* rgba, Region& out) {
    ++uploads;
    // Big pictures (a full-screen backdrop) get a texture each: on a page they would take the
    // small first page's room or make a full page be cleared on the first frame.
    if (w > kFirstPageSize / 2 || h > kFirstPageSize / 2) return AddSingle(w, h, rgba, out);
    int pw = w + 2;  // one pixel of edge repeated around each picture keeps filtering clean
    int ph = h + 2;
    for (Page& p : pages_) {
      if (Place(p, pw, ph, out, w, h, rgba)) return true;
    }
    if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
    // An empty page of either size holds any picture that is not given a texture of its own.
    pages_.push_back(NewPage(pages_.empty() ? kFirstPageSize : kPageSize));
    return Place(pages_.back(), pw, ph, out, w, h, rgba);
  }

  // Copies what Add placed on the pages into their textures. Placing only stages the pixels: a
  // software driver waits for every draw queued from a texture before it lets the texture
  // change, so the pictures of a frame go up together, before the draws that use them.
  void Upload() {
    if (staged_.empty()) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (const Staged& s : staged_) {
      glBindTexture(GL_TEXTURE_2D, s.texture);
      glTexSubImage2D(GL_TEXTURE_2D, 0, s.x, s.y, s.w, s.h, GL_RGBA, GL_UNSIGNED_BYTE,
                      &stagedBytes_[s.offset]);
    }
    staged_.clear();
    // A scene's first frame stages all of its pictures at once: that much room is given back
    // rather than held for the rest of the run.
    if (stagedBytes_.capacity() > kKeptScratchBytes) {
      std::vector<std::uint8_t>().swap(stagedBytes_);
    } else {
      stagedBytes_.clear();
    }
  }

  int uploads = 0;

 private:
  struct Staged {
    GLuint texture;
    int x, y, w, h;
    std::size_t offset;  // into stagedBytes_
  };
  struct Page {
    GLuint texture = 0;
    int size = kPageSize;
    int x = 0, y = 0, shelf = 0;
  };

  static Page NewPage(int size) {
    Page p;
    p.size = size;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    SetFilter();
    return p;
  }

  static void SetFilter() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  bool Place(Page& p, int pw, int ph, Region& out, int w, int h, const std::uint8_t* rgba) {
    if (p.x + pw > p.size) {
      p.y += p.shelf;
      p.x = 0;
      p.shelf = 0;
    }
    if (p.y + ph > p.size) return false;
    int x = p.x;
    int y = p.y;
    p.x += pw;
    p.shelf = std::max(p.shelf, ph);
    const std::size_t offset = stagedBytes_.size();
    stagedBytes_.resize(offset + static_cast<std::size_t>(pw) * ph * 4);
    std::uint8_t* padded = &stagedBytes_[offset];
    for (int row = 0; row < ph; ++row) {
      int sy = std::clamp(row - 1, 0, h - 1);
      for (int col = 0; col < pw; ++col) {
        int sx = std::clamp(col - 1, 0, w - 1);
        std::memcpy(&padded[(static_cast<std::size_t>(row) * pw + col) * 4],
                    &rgba[(static_cast<std::size_t>(sy) * w + sx) * 4], 4);
      }
    }
    staged_.push_back({p.texture, x, y, pw, ph, offset});
    const float inv = 1.0f / static_cast<float>(p.size);
    // Texture rows go from the top of the picture down, so v0 (the top) is the smaller v.
    out = {p.texture, (x + 1) * inv, (y + 1) * inv, (x + 1 + w) * inv, (y + 1 + h) * inv};
    return true;
  }

  // A texture of the picture's own size: GL ES 3.0 samples any size with clamp-to-edge, so a
  // 576 x 1024 backdrop takes 576 x 1024 texels, not 1024 x 1024.
  bool AddSingle(int w, int h, const std::uint8_t* rgba, Region& out) {
    if (singleTexels_ + static_cast<long long>(w) * h > kMaxSingleTexels) return false;
    singleTexels_ += static_cast<long long>(w) * h;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    SetFilter();
    singles_.push_back(t);
    out = {t, 0.0f, 0.0f, 1.0f, 1.0f};
    return true;
  }

  std::vector<Page> pages_;
  std::vector<GLuint> singles_;
  long long singleTexels_ = 0;
  std::vector<Staged> staged_;
  std::vector<std::uint8_t> stagedBytes_;
};

struct Program {
  const char* what;
  const char* vertex;
  const char* fragment;
  GLuint id = 0;
  std::string fragmentText;  // the fragment shader made at run time, when `fragment` is null
  const char* Fragment() const { return fragment != nullptr ? fragment : fragmentText.c_str(); }
  bool failed = false;  // it did not build once; it is not tried again every frame
  GLint Uniform(const char* name) const { return glGetUniformLocation(id, name); }
};

// A texture (and optionally a depth-stencil buffer) to draw into.
struct Target {
  GLuint fbo = 0, texture = 0, depthStencil = 0;
  int width = 0, height = 0;

  void Release() {
    if (fbo != 0) glDeleteFramebuffers(1, &fbo);
    if (texture != 0) glDeleteTextures(1, &texture);
    if (depthStencil != 0) glDeleteRenderbuffers(1, &depthStencil);
    *this = {};
  }

  bool Ensure(int w, int h, bool withStencil) {
    if (w == width && h == height && fbo != 0) return true;
    Release();
    width = w;
    height = h;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (withStencil) {
      glGenRenderbuffers(1, &depthStencil);
      glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
};

class GlBackendImpl final : public GlRenderBackend {
 public:
  GlBackendImpl(SDL_Window* window, int w, int h, Log* log, ResourceStore* resources,
                const std::filesystem::path& programCache)
      : window_(window), log_(log), resources_(resources) {
    Resize(w, h);
    if (!programCache.empty()) programCache_ = ProgramCache(programCache, log);
    const std::string_view post = glsl::kPostFragment;
    const std::size_t body = post.find('\n') + 1;  // after the version line
    for (unsigned bits = 0; bits < kPostVariants; ++bits) {
      Program& p = posts_[bits];
      p = Program{"post", glsl::kFullscreenVertex, nullptr};
      p.fragmentText = std::string(post.substr(0, body));
      for (auto [bit, name] : {std::pair{kPostBloom, "BLOOM"}, std::pair{kPostAberration, "ABERRATION"},
                               std::pair{kPostDistortion, "DISTORTION"}, std::pair{kPostColor, "COLOR"},
                               std::pair{kPostVignette, "VIGNETTE"}}) {
        p.fragmentText += std::string("#define POST_") + name + ((bits & bit) != 0 ? " 1\n" : " 0\n");
      }
      p.fragmentText += post.substr(body);
    }
  }

  ~GlBackendImpl() override {
    rasterCache_.Flush();
    glyphCache_.Flush();
    programCache_.Flush();
    // A launch of a single frame (a screenshot) still leaves the list for the next one.
    if (framesShown_ > 0) {
      rasterCache_.FirstFrameDone();
      glyphCache_.FirstFrameDone();
    }
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
    scene_.Release();
    still_.Release();
    bloomA_.Release();
    bloomB_.Release();
    atlas_.Clear();
    for (Program* p : {&quad_, &plain_, &depth_, &copy_, &solid_, &bloomAdd_, &mask_, &bright_, &blur_}) {
      if (p->id != 0) glDeleteProgram(p->id);
    }
    for (Program& p : posts_) {
      if (p.id != 0) glDeleteProgram(p.id);
    }
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteVertexArrays(1, &emptyVao_);
  }

  bool Start(SDL_Window* window, int drawableWidth, int drawableHeight) override {
    window_ = window;
    Resize(drawableWidth, drawableHeight);
    return Init();
  }

  bool Init() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::strstr(version, "OpenGL ES 3") == nullptr) {
      Write(std::string("GL backend: needs an OpenGL ES 3 context, got ") + (version ? version : "none"));
      return false;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
    maxTexture_ = std::min(maxTexture_, 4096);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    driver_ = std::string(renderer != nullptr ? renderer : "") + '\n' + version;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0 && programCache_.Enabled()) {
      Write("program cache: the driver keeps no program binaries; programs are linked at every start");
      programCache_ = ProgramCache();
    }
    // Only the sprite program is needed for every frame. The others are linked on their first
    // use: a software driver spends a good part of the start-up compiling them, and most
    // screens never draw a mask or a post pass.
    if (!Ready(quad_)) return false;
    glGenVertexArrays(1, &vao_);
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 4 * kMaxQuadsPerDraw, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, z)));
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(kMaxQuadsPerDraw) * 6);
    for (int q = 0; q < kMaxQuadsPerDraw; ++q) {
      auto base = static_cast<std::uint16_t>(q * 4);
      std::uint16_t* i = &indices[static_cast<std::size_t>(q) * 6];
      i[0] = base;
      i[1] = static_cast<std::uint16_t>(base + 1);
      i[2] = static_cast<std::uint16_t>(base + 2);
      i[3] = static_cast<std::uint16_t>(base + 2);
      i[4] = static_cast<std::uint16_t>(base + 1);
      i[5] = static_cast<std::uint16_t>(base + 3);
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    vertices_.reserve(static_cast<std::size_t>(kMaxQuadsPerDraw) * 4);
    ResetAtlas();

    if (TTF_WasInit() == 0) {
      if (TTF_Init() != 0) {
        Write(std::string("GL backend: text is not available: ") + TTF_GetError());
      } else {
        ttfStarted_ = true;
      }
    }
    return true;
  }

  // --- RenderBackend ---

  Vec2 ViewportSize() const override { return {viewport_.width, viewport_.height}; }
  const char* Name() const override { return "gles3"; }
  const GlFrameStats& LastFrameStats() const override { return lastStats_; }
  void SetSpriteTrimming(bool on) override {
    if (on == trim_) return;
    trim_ = on;
    sprites_.clear();  // pictures already placed were trimmed (or not) the other way
    stillKeys_.clear();
    lastKeys_.clear();
  }
  void SetOcclusion(bool on) override { occlude_ = on; }
  void SetStillSharing(bool on) override {
    shareStill_ = on;
    stillKeys_.clear();
    lastKeys_.clear();
  }
  void SetRasterCache(const std::filesystem::path& dir) override {
    rasterCache_.Flush();
    rasterCache_ = dir.empty() ? RasterCache() : RasterCache(dir, log_);
  }
  void SetGlyphCache(const std::filesystem::path& dir) override {
    glyphCache_.Flush();
    glyphCache_ = dir.empty() ? GlyphCache() : GlyphCache(dir, log_);
    fontKeys_.reset();
    faces_.clear();
  }
  void TakeWarmUp(std::shared_ptr<GlCacheWarmUp> warmUp) override {
    if (!warmUp) return;
    if (rasterCache_.Enabled() && warmUp->spriteDir == rasterCache_.Dir() && warmUp->pictures.valid())
      rasterCache_.Prefetch(std::move(warmUp->pictures));
    if (glyphCache_.Enabled() && warmUp->glyphDir == glyphCache_.Dir()) glyphWarmUp_ = std::move(warmUp);
  }

  void Resize(int w, int h) override {
    drawableW_ = std::max(1, w);
    drawableH_ = std::max(1, h);
    if (!customViewport_) viewport_ = {0, 0, static_cast<float>(drawableW_), static_cast<float>(drawableH_)};
  }

  void SetViewport(Rect v) override {
    customViewport_ = true;
    viewport_ = {std::round(v.x), std::round(v.y), std::max(1.0f, std::round(v.width)),
                 std::max(1.0f, std::round(v.height))};
  }

  void SetTiming(bool on) override { timing_ = on; }
  double PostSeconds() const override { return postSeconds_; }

  void DrawWorld(const RenderFrame& frame) override {
    stats_ = {};
    postSeconds_ = 0.0;
    // What the last frame rasterised or linked goes to disk now, not while that frame was drawn.
    rasterCache_.Flush();
    glyphCache_.Flush();
    programCache_.Flush();
    if (framesShown_ == 1) {
      rasterCache_.FirstFrameDone();
      glyphCache_.FirstFrameDone();
    }
    if (framesShown_ > 0) PrelinkOne();
    if (resetAtlas_) ResetAtlas();
    const int vw = static_cast<int>(viewport_.width);
    const int vh = static_cast<int>(viewport_.height);
    const TargetSize target = WorldTargetSize(vw, vh, frame.renderScale);
    const int sw = target.width, sh = target.height;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    if (!frame.hasCamera && !frame.post.enabled) {
      // No camera and no post pass: the world is plain black, the same as the bars, so the
      // window's clear is the whole of it. Going round the world target spares its scaling
      // blit, which a software driver compiles a shader for on the first frame of a menu.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDisable(GL_STENCIL_TEST);
      glViewport(0, 0, drawableW_, drawableH_);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      BeginUI();
      return;
    }
    if (!scene_.Ensure(sw, sh, true)) {
      Write("GL backend: the world target is incomplete");
    }

    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(0, 0, sw, sh);
    Color bg = frame.hasCamera ? frame.camera.background : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (frame.hasCamera)
      DrawSprites(frame, static_cast<float>(sh), static_cast<float>(sw) / static_cast<float>(sh));

    // The default framebuffer: bars around the viewport are black.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_STENCIL_TEST);
    glViewport(0, 0, drawableW_, drawableH_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A post program that cannot be built leaves the world unprocessed rather than black.
    if (frame.post.enabled && Ready(posts_[PostBits(frame.post)])) {
      if (timing_) glFinish();  // the world is drawn: what follows is the post pass alone
      const auto postStart = std::chrono::steady_clock::now();
      DrawPost(frame.post, posts_[PostBits(frame.post)]);
      if (timing_) {
        glFinish();
        postSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - postStart).count();
      }
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, sw, sh, static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
                        static_cast<GLint>(viewport_.x) + vw, static_cast<GLint>(viewport_.y) + vh,
                        GL_COLOR_BUFFER_BIT, sw == vw && sh == vh ? GL_NEAREST : GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    BeginUI();
  }

  void EndFrame() override {
    ++framesShown_;
    // The pictures' scratch holds the largest one ever drawn (a backdrop is 2.4 MB); it is given
    // back once the frame is done, as new pictures are rare after a scene's first frame.
    for (auto* scratch : {&cached_.pixels, &pixels_, &trimmed_}) {
      if (scratch->capacity() > kKeptScratchBytes) std::vector<std::uint8_t>().swap(*scratch);
    }
    FlushUI();
    glBindVertexArray(0);
    lastStats_ = stats_;
    lastStats_.textureUploads = atlas_.uploads;
    atlas_.uploads = 0;
    uiOpen_ = false;
  }

  bool SaveScreenshot(const std::filesystem::path& file) override {
    // One buffer, left unset until the read fills it, and turned upside down in place: a
    // start's --screenshot is timed up to the file, and a second window-sized buffer costs a
    // page fault per 4 KiB on the way.
    const std::size_t row = static_cast<std::size_t>(drawableW_) * 4;
    const std::size_t size = row * static_cast<std::size_t>(drawableH_);
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[size]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, drawableW_, drawableH_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    // GL rows run from the bottom up; a PNG's from the top down. The window's alpha is not the
    // picture's: every pixel is opaque.
    std::vector<std::uint8_t> spare(row);
    for (int top = 0, bottom = drawableH_ - 1; top <= bottom; ++top, --bottom) {
      std::uint8_t* a = &pixels[static_cast<std::size_t>(top) * row];
      std::uint8_t* b = &pixels[static_cast<std::size_t>(bottom) * row];
      for (std::size_t i = 3; i < row; i += 4) a[i] = b[i] = 255;
      if (a == b) break;
      std::memcpy(spare.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, spare.data(), row);
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), drawableW_, drawableH_, 32,
                                                              static_cast<int>(row), SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
      Write(std::string("screenshot: ") + SDL_GetError());
      return false;
    }
    int rc = IMG_SavePNG(surface, file.string().c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
      Write("screenshot: cannot write " + file.string() + ": " + IMG_GetError());
      return false;
    }
    return true;
  }

  // --- UIPainter ---

  void DrawUIImage(const UIImageDraw& image) override {
    if (!uiOpen_) BeginUI();
    Rect r = image.rect;
    if (!(r.width > 0.0f) || !(r.height > 0.0f) || image.color.a <= 0.0f) return;
    std::uint32_t rgba = PackPremultiplied(image.color);
    if (image.sprite == nullptr) {
      AddUIQuad(white_, r.x, r.y, r.x + r.width, r.y + r.height, white_.u0, white_.v1, white_.u1, white_.v0,
                rgba, true);
      return;
    }
    const Sprite& s = *image.sprite;
    bool sliced = image.sliced && (s.border[0] + s.border[1] + s.border[2] + s.border[3]) > 0.0f;
    float bs = std::isfinite(image.borderScale) && image.borderScale > 0.0f ? image.borderScale : 1.0f;
    float wantH = sliced ? s.pixelSize.y * bs : r.height;
    float wantW = sliced ? s.pixelSize.x * bs : r.width;
    // A sliced picture keeps its border: the slices are measured on the whole picture.
    Region reg = SpriteRegion(s, wantW, wantH, !sliced);
    if (reg.texture == 0) return;
    if (!sliced) {
      AddUIQuad(reg, r.x + r.width * reg.x0, r.y + r.height * reg.y0, r.x + r.width * reg.x1,
                r.y + r.height * reg.y1, reg.u0, reg.v1, reg.u1, reg.v0, rgba);
      return;
    }
    // 9-slice: corners keep their size, edges stretch one way, the middle both.
    float l = s.border[0] * bs, b = s.border[1] * bs, rt = s.border[2] * bs, t = s.border[3] * bs;
    float fitX = (l + rt) > r.width ? r.width / (l + rt) : 1.0f;
    float fitY = (b + t) > r.height ? r.height / (b + t) : 1.0f;
    l *= fitX;
    rt *= fitX;
    b *= fitY;
    t *= fitY;
    float xs[4] = {r.x, r.x + l, r.x + r.width - rt, r.x + r.width};
    float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
    float du = reg.u1 - reg.u0, dv = reg.v1 - reg.v0;
    float us[4] = {reg.u0, reg.u0 + du * s.border[0] / s.pixelSize.x,
                   reg.u1 - du * s.border[2] / s.pixelSize.x, reg.u1};
    // v grows downward in the texture while y grows upward on screen.
    float vs[4] = {reg.v1, reg.v1 - dv * s.border[1] / s.pixelSize.y,
                   reg.v0 + dv * s.border[3] / s.pixelSize.y, reg.v0};
    for (int yi = 0; yi < 3; ++yi) {
      for (int xi = 0; xi < 3; ++xi) {
        if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
        AddUIQuad(reg, xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi], us[xi + 1], vs[yi + 1], rgba);
      }
    }
  }

  void DrawUIText(const UITextDraw& text) override {
    if (!uiOpen_) BeginUI();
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
    float top = vertical == 0   ? r.y + r.height
                : vertical == 1 ? r.y + (r.height + blockH) * 0.5f
                                : r.y + blockH;
    for (std::size_t li = 0; li < lines_.size(); ++li) {
      const Line& line = lines_[li];
      float x = horizontal == 0   ? r.x
                : horizontal == 1 ? r.x + (r.width - line.width) * 0.5f
                                  : r.x + r.width - line.width;
      float lineTop = std::round(top - lineSkip * static_cast<float>(li));
      x = std::round(x);
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Glyph& g = GlyphFor(*face, codepoints_[i]);
        if (g.region.texture != 0 && g.w > 0) {
          AddUIQuad(g.region, x, lineTop - static_cast<float>(g.h), x + static_cast<float>(g.w), lineTop,
                    g.region.u0, g.region.v1, g.region.u1, g.region.v0, rgba);
        }
        x += static_cast<float>(g.advance);
      }
    }
  }

  bool CoversViewport(const UIImageDraw& image) override {
    const Rect& r = image.rect;
    if (image.sliced || (PackPremultiplied(image.color) >> 24) != 255 || r.x > 0.0f || r.y > 0.0f ||
        r.x + r.width < viewport_.width || r.y + r.height < viewport_.height) {
      return false;
    }
    if (image.sprite == nullptr) return true;  // a solid rectangle
    // The region DrawUIImage will draw, made now if it is new; it must cover its whole rectangle.
    const Region reg = SpriteRegion(*image.sprite, r.width, r.height);
    return reg.texture != 0 && reg.opaque && reg.x0 == 0.0f && reg.y0 == 0.0f && reg.x1 == 1.0f &&
           reg.y1 == 1.0f;
  }

  Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) override {
    int px = PixelSize(pixelSize);
    Face* face = FaceFor(bold, px);
    if (face == nullptr) return {0.55f * px * static_cast<float>(text.size()), 1.17f * px};
    Decode(text, codepoints_);
    float w = 0;
    for (char32_t c : codepoints_) w += static_cast<float>(GlyphFor(*face, c).advance);
    return {w, static_cast<float>(face->lineSkip)};
  }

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
  using Line = TextLine;

  void Write(const std::string& line) {
    if (log_ != nullptr) log_->Write(line);
  }

  // Links the program on its first use and sets its samplers; false when it cannot be built.
  bool Ready(Program& p) {
    if (p.id != 0) return true;
    if (p.failed) return false;
    p.failed = !Link(p);
    if (p.failed) return false;
    glUseProgram(p.id);
    if (&p >= &posts_.front() && &p <= &posts_.back()) {
      glUniform1i(p.Uniform("uScene"), 0);
      glUniform1i(p.Uniform("uBloom"), 1);
    } else {
      glUniform1i(p.Uniform("uTex"), 0);
    }
    return true;
  }

  // Links one program the first frame did not need, if any is left.
  void PrelinkOne() {
    for (Program* p : {&plain_, &depth_, &copy_, &solid_, &bloomAdd_, &mask_, &bright_, &blur_}) {
      if (p->id == 0 && !p->failed) {
        Ready(*p);
        return;
      }
    }
    for (unsigned bits : kPrelinkedPosts) {
      Program& p = posts_[bits];
      if (p.id == 0 && !p.failed) {
        Ready(p);
        return;
      }
    }
  }

  // From the stored binary when there is a sound one the driver takes; else from the source,
  // storing the binary for the next start.
  bool Link(Program& p) {
    const ProgramCache::Key key = programCache_.Enabled()
                                      ? ProgramCache::MakeKey(p.vertex, p.Fragment(), driver_, {})
                                      : ProgramCache::Key{};
    if (programCache_.Enabled() && programCache_.Load(key, binary_)) {
      GLuint id = glCreateProgram();
      glProgramBinary(id, static_cast<GLenum>(binary_.format), binary_.bytes.data(),
                      static_cast<GLsizei>(binary_.bytes.size()));
      GLint ok = 0;
      glGetProgramiv(id, GL_LINK_STATUS, &ok);
      while (glGetError() != GL_NO_ERROR) {
      }
      if (ok != 0) {
        p.id = id;
        ++stats_.programsLinked;
        ++stats_.programsFromCache;
        return true;
      }
      glDeleteProgram(id);
      Write(std::string("program cache: the driver refused the stored ") + p.what +
            " program; it is linked again and stored anew");
    }
    if (!LinkSource(p)) return false;
    ++stats_.programsLinked;
    if (programCache_.Enabled()) {
      GLint size = 0;
      glGetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &size);
      if (size > 0) {
        binary_.bytes.resize(static_cast<std::size_t>(size));
        GLsizei written = 0;
        GLenum format = 0;
        glGetProgramBinary(p.id, size, &written, &format, binary_.bytes.data());
        if (written > 0)
          programCache_.Store(key, format, binary_.bytes.data(), static_cast<std::size_t>(written));
      }
      while (glGetError() != GL_NO_ERROR) {
      }
    }
    return true;
  }

  bool LinkSource(Program& p) {
    GLuint v = Compile(GL_VERTEX_SHADER, p.vertex, p.what);
    GLuint f = Compile(GL_FRAGMENT_SHADER, p.Fragment(), p.what);
    if (v == 0 || f == 0) {
      if (v != 0) glDeleteShader(v);
      if (f != 0) glDeleteShader(f);
      return false;
    }
    GLuint id = glCreateProgram();
    if (programCache_.Enabled()) glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok == 0) {
      char info[1024] = {};
      glGetProgramInfoLog(id, sizeof info, nullptr, info);
      Write(std::string("GL backend: the ") + p.what + " program does not link: " + info);
      glDeleteProgram(id);
      return false;
    }
    p.id = id;
    return true;
  }

  GLuint Compile(GLenum type, const char* source, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
      char info[1024] = {};
      glGetShaderInfoLog(s, sizeof info, nullptr, info);
      Write(std::string("GL backend: the ") + what + " shader does not compile: " + info);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  void ResetAtlas() {
    if (resetAtlas_) Write("GL backend: the texture atlas is full; rebuilding it");
    resetAtlas_ = false;
    // Texture names come back after deletion: a kept key could match a different picture.
    stillKeys_.clear();
    lastKeys_.clear();
    atlas_.Clear();
    sprites_.clear();
    glyphs_.clear();
    std::vector<std::uint8_t> white(8 * 8 * 4, 255);
    Region r;
    atlas_.Add(8, 8, white.data(), r);
    // The middle of the white block, so filtering never reaches a neighbour.
    float cu = (r.u0 + r.u1) * 0.5f, cv = (r.v0 + r.v1) * 0.5f;
    white_ = {r.texture, cu, cv, cu, cv};
  }

  // The cached picture of a sprite rasterised near the given size.
  Region SpriteRegion(const Sprite& s, float wantW, float wantH, bool trim = true) {
    float aspect = s.pixelSize.x / std::max(s.pixelSize.y, 1e-3f);
    float h = std::max(wantH, wantW / std::max(aspect, 1e-3f));
    int rh = BucketSize(std::isfinite(h) ? h : 8.0f, maxTexture_);
    int rw = std::clamp(static_cast<int>(std::lround(rh * aspect)), 1, maxTexture_);
    if (rw == maxTexture_) rh = std::max(1, static_cast<int>(std::lround(rw / aspect)));
    trim = trim && trim_;
    std::uint64_t key = (s.id << 17) ^ (static_cast<std::uint64_t>(rh) << 1) ^ (trim ? 1u : 0u);
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return it->second;
    Region reg = Rasterise(s, rw, rh, trim);
    sprites_.emplace(key, reg);
    return reg;
  }

  // The cache key of a sprite's SVG text, without a size; null when the text cannot be read
  // (the rasteriser then says why).
  const RasterCache::Key* SvgKey(const Sprite& s) {
    auto it = svgKeys_.find(s.id);
    if (it != svgKeys_.end()) return it->second ? &*it->second : nullptr;
    std::optional<RasterCache::Key> key;
    // The rasteriser's version is part of the key: a newer one may draw the same SVG differently.
    const SDL_version* v = IMG_Linked_Version();
    const std::uint64_t seed = (static_cast<std::uint64_t>(v->major) << 32) |
                               (static_cast<std::uint64_t>(v->minor) << 16) | v->patch;
    if (!s.source.empty()) {
      key = RasterCache::MakeKey(s.source, 0, 0, seed);
    } else if (std::ifstream in(s.file, std::ios::binary); in) {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad()) key = RasterCache::MakeKey(text, 0, 0, seed);
    }
    return (svgKeys_[s.id] = key) ? &*svgKeys_[s.id] : nullptr;
  }

  Region Rasterise(const Sprite& s, int w, int h, bool trim) {
    RasterCache::Key key;
    const RasterCache::Key* svg = rasterCache_.Enabled() ? SvgKey(s) : nullptr;
    if (svg != nullptr) {
      key = *svg;
      key.width = w;
      key.height = h;
      if (rasterCache_.Load(key, cached_))
        return AddPicture(cached_.width, cached_.height, cached_.pixels.data(), trim, &cached_.extent);
    }
    SDL_RWops* rw = s.source.empty() ? SDL_RWFromFile(s.file.string().c_str(), "rb")
                                     : SDL_RWFromConstMem(s.source.data(), static_cast<int>(s.source.size()));
    SDL_Surface* raw = rw != nullptr ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw != nullptr) SDL_RWclose(rw);
    if (raw == nullptr) {
      if (failed_.insert(s.id).second)
        Write("GL backend: cannot draw sprite " + s.name + ": " + IMG_GetError());
      return {};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (rgba == nullptr) return {};
    Premultiply(rgba);
    if (svg != nullptr) rasterCache_.Store(key, rgba->w, rgba->h, pixels_.data());
    Region reg = AddPicture(rgba->w, rgba->h, pixels_.data(), trim);
    SDL_FreeSurface(rgba);
    return reg;
  }

  // Premultiplies and stores a RGBA32 surface in the atlas.
  Region Upload(SDL_Surface* rgba) {
    Premultiply(rgba);
    return AddToAtlas(rgba->w, rgba->h, pixels_.data());
  }

  // A RGBA32 surface into pixels_, premultiplied.
  void Premultiply(SDL_Surface* rgba) {
    pixels_.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
      const auto* src =
          static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
      std::uint8_t* dst = &pixels_[static_cast<std::size_t>(y) * rgba->w * 4];
      for (int x = 0; x < rgba->w; ++x) {
        unsigned a = src[x * 4 + 3];
        dst[x * 4 + 0] = static_cast<std::uint8_t>((src[x * 4 + 0] * a + 127) / 255);
        dst[x * 4 + 1] = static_cast<std::uint8_t>((src[x * 4 + 1] * a + 127) / 255);
        dst[x * 4 + 2] = static_cast<std::uint8_t>((src[x * 4 + 2] * a + 127) / 255);
        dst[x * 4 + 3] = static_cast<std::uint8_t>(a);
      }
    }
  }

  // A sprite's picture into the atlas, trimmed to what is not fully transparent with one clear
  // pixel kept around it: filtering at the trimmed edges then meets the same clear pixels as the
  // whole picture would, so the trimmed quad draws exactly what the whole one did, on fewer
  // pixels. A picture with nothing opaque in it draws nothing.
  // `known`: the picture's extent when it was measured already (a picture read ahead).
  Region AddPicture(int w, int h, const std::uint8_t* premultiplied, bool trim,
                    const RasterCache::Extent* known = nullptr) {
    Region reg = AddTrimmed(w, h, premultiplied, trim, known);
    // Only the world's pieces get a core: the interface's pictures and the backdrops (the still
    // bottom of the world) would pay for one they never use.
    if (worldPictures_ && w <= kMaxCoreSize && h <= kMaxCoreSize) {
      Region core;
      FindOpaqueCore(w, h, premultiplied, core, coreScratch_);
      reg.cx0 = core.cx0;
      reg.cy0 = core.cy0;
      reg.cx1 = core.cx1;
      reg.cy1 = core.cy1;
    }
    return reg;
  }

  Region AddTrimmed(int w, int h, const std::uint8_t* premultiplied, bool trim,
                    const RasterCache::Extent* known) {
    if (!trim) return AddToAtlas(w, h, premultiplied);
    const RasterCache::Extent e =
        known != nullptr && known->known ? *known : RasterCache::Measure(w, h, premultiplied);
    if (e.empty) return {};
    const int left = e.left, top = e.top, right = e.right, bottom = e.bottom;
    const int tw = right - left + 1, th = bottom - top + 1;
    if (tw == w && th == h) {
      Region whole = AddToAtlas(w, h, premultiplied);
      whole.opaque = e.opaque;
      return whole;
    }
    trimmed_.resize(static_cast<std::size_t>(tw) * th * 4);
    for (int y = 0; y < th; ++y) {
      std::memcpy(&trimmed_[static_cast<std::size_t>(y) * tw * 4],
                  premultiplied + (static_cast<std::size_t>(top + y) * w + left) * 4,
                  static_cast<std::size_t>(tw) * 4);
    }
    Region reg = AddToAtlas(tw, th, trimmed_.data());
    if (reg.texture == 0) return reg;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Picture rows run from the top; the sprite's rectangle from the bottom.
    reg.x0 = static_cast<float>(left) / fw;
    reg.x1 = static_cast<float>(right + 1) / fw;
    reg.y0 = 1.0f - static_cast<float>(bottom + 1) / fh;
    reg.y1 = 1.0f - static_cast<float>(top) / fh;
    return reg;
  }

  Region AddToAtlas(int w, int h, const std::uint8_t* premultiplied) {
    Region reg;
    if (!atlas_.Add(w, h, premultiplied, reg)) {
      // Full: draw nothing new this frame and start a fresh atlas with the next one.
      resetAtlas_ = true;
      return {};
    }
    ++stats_.textureUploads;
    return reg;
  }

  void SetRows(const Program& p, const float rowX[3], const float rowY[3]) {
    glUniform3fv(p.Uniform("uRowX"), 1, rowX);
    glUniform3fv(p.Uniform("uRowY"), 1, rowY);
  }

  void Flush(GLuint texture) {
    if (vertices_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Fresh storage of exactly the used size, filled in the same call: the driver never waits on
    // the GPU for the old contents, and never clears a whole batch's worth for a few quads.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    vertices_.clear();
  }

  void PushQuad(const SpriteQuad& q, const Region& reg, std::uint32_t rgba, float z = 0.0f) {
    // Corners (x0,y0) (x1,y0) (x0,y1) (x1,y1) of the sprite's rectangle, (0,0) to (1,1) when the
    // picture is whole; texture rows start at the picture's top.
    Vec2 p0 = q.origin, ax = q.axisX, ay = q.axisY;
    if (reg.x0 != 0.0f || reg.y0 != 0.0f || reg.x1 != 1.0f || reg.y1 != 1.0f) {
      p0 = q.origin + q.axisX * reg.x0 + q.axisY * reg.y0;
      ax = q.axisX * (reg.x1 - reg.x0);
      ay = q.axisY * (reg.y1 - reg.y0);
    }
    Vec2 p1 = p0 + ax, p2 = p0 + ay, p3 = p1 + ay;
    vertices_.push_back({p0.x, p0.y, reg.u0, reg.v1, rgba, z});
    vertices_.push_back({p1.x, p1.y, reg.u1, reg.v1, rgba, z});
    vertices_.push_back({p2.x, p2.y, reg.u0, reg.v0, rgba, z});
    vertices_.push_back({p3.x, p3.y, reg.u1, reg.v0, rgba, z});
  }

  void SetStencilFor(SpriteMaskInteraction m, bool anyMask) {
    if (m == SpriteMaskInteraction::None || !anyMask) {
      // Without any mask, "visible inside" shows nothing and "visible outside" everything.
      if (m == SpriteMaskInteraction::VisibleInsideMask) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NEVER, 1, 0xFF);
      } else {
        glDisable(GL_STENCIL_TEST);
      }
      return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0x00);
    glStencilFunc(m == SpriteMaskInteraction::VisibleInsideMask ? GL_EQUAL : GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }

  // The sprites at the bottom of the frame that are drawn exactly as in the last frame (same
  // picture, place, colour, no mask) under the same camera: from their second frame on they are
  // drawn once into a target of their own, which is then copied into the world target in place of
  // drawing them, frame after frame, until one of them changes. The copy holds what drawing them
  // would have left, so the picture is the same. Returns how many sprites it stands for (0: none).
  std::size_t DrawStill(const RenderFrame& frame, const float rowX[3], const float rowY[3]) {
    if (!shareStill_) return 0;
    const std::size_t n = std::min(frame.sprites.size(), kStillReach);
    const Region* regions = regions_.data() + frame.masks.size();
    keys_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const SpriteDraw& d = frame.sprites[i];
      const Region& r = regions[i];
      keys_.push_back({d.sprite->id, d.quad.origin, d.quad.axisX, d.quad.axisY, PackPremultiplied(d.color),
                       r.texture, r.u0, r.v0, r.u1, r.v1});
      if (d.mask != SpriteMaskInteraction::None) {
        keys_.back().texture = ~0u;  // never still: it depends on the stencil
      }
    }
    auto leading = [&](const std::vector<StillKey>& other) {
      std::size_t k = 0;
      while (k < keys_.size() && k < other.size() && keys_[k] == other[k] && keys_[k].texture != ~0u) ++k;
      return k;
    };
    StillView view{};
    std::copy(rowX, rowX + 3, view.rowX);
    std::copy(rowY, rowY + 3, view.rowY);
    view.background = frame.camera.background;
    view.width = scene_.width;
    view.height = scene_.height;
    std::size_t still = 0;
    if (!stillKeys_.empty() && view == stillView_ && leading(stillKeys_) == stillKeys_.size()) {
      still = stillKeys_.size();
    } else {
      stillKeys_.clear();
      const std::size_t steady = view == stillView_ ? leading(lastKeys_) : 0;
      // Two or more sprites: one alone is drawn as cheaply as it is copied.
      if (steady >= 2 && still_.Ensure(scene_.width, scene_.height, false)) {
        glBindFramebuffer(GL_FRAMEBUFFER, still_.fbo);
        glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(quad_.id);
        SetRows(quad_, rowX, rowY);
        GLuint batchTexture = 0;
        for (std::size_t i = 0; i < steady; ++i) {
          const Region& reg = regions[i];
          if (reg.texture == 0) continue;
          if (reg.texture != batchTexture ||
              vertices_.size() >= static_cast<std::size_t>(kMaxQuadsPerDraw) * 4) {
            Flush(batchTexture);
            batchTexture = reg.texture;
          }
          PushQuad(frame.sprites[i].quad, reg, keys_[i].rgba);
        }
        Flush(batchTexture);
        stillKeys_.assign(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(steady));
        still = steady;
      }
    }
    stillView_ = view;
    lastKeys_.swap(keys_);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    return still;
  }

  // Copies the still bottom (the first `still` of the frame's sprites) into the world target.
  // Under the occlusion pass it is drawn behind every other sprite with the depth test, so the
  // part that opaque cores hide is not copied.
  void CopyStill(std::size_t still, std::size_t count, bool occlude) {
    if (still == 0) return;
    stats_.spritesStill = static_cast<int>(still);
    stats_.spritesDrawn += static_cast<int>(still);
    stats_.worldPixels += static_cast<double>(scene_.width) * scene_.height;
    if (!occlude || copy_.id == 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, still_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
      glBlitFramebuffer(0, 0, still_.width, still_.height, 0, 0, scene_.width, scene_.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
      return;
    }
    // The target's pixels to clip space; the copy replaces what is there, as the blit does.
    const float w = static_cast<float>(scene_.width), h = static_cast<float>(scene_.height);
    const float pixelX[3] = {2.0f / w, 0.0f, -1.0f}, pixelY[3] = {0.0f, 2.0f / h, -1.0f};
    glUseProgram(copy_.id);
    SetRows(copy_, pixelX, pixelY);
    glDisable(GL_BLEND);
    const float z = DepthOf(still - 1, count);
    vertices_.push_back({0, 0, 0, 0, kWhite, z});
    vertices_.push_back({w, 0, 0, 0, kWhite, z});
    vertices_.push_back({0, h, 0, 0, kWhite, z});
    vertices_.push_back({w, h, 0, 0, kWhite, z});
    Flush(still_.texture);
    glEnable(GL_BLEND);
  }

  void DrawSprites(const RenderFrame& frame, float targetH, float aspect) {
    const CameraView& cam = frame.camera;
    float size =
        std::isfinite(cam.orthographicSize) && cam.orthographicSize > 1e-4f ? cam.orthographicSize : 5.0f;
    float r = -cam.rotation * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    float sx = 1.0f / (size * aspect), sy = 1.0f / size;
    // clip = S · R(−θ) · (world − camera)
    float rowX[3] = {c * sx, -s * sx, -(c * cam.position.x - s * cam.position.y) * sx};
    float rowY[3] = {s * sy, c * sy, -(s * cam.position.x + c * cam.position.y) * sy};
    float pixelsPerUnit = targetH / (2.0f * size);

    // Every picture of the frame first, so that they go up together before the first draw.
    regions_.clear();
    for (const MaskDraw& m : frame.masks) {
      regions_.push_back(SpriteRegion(*m.sprite, m.quad.axisX.Length() * pixelsPerUnit,
                                      m.quad.axisY.Length() * pixelsPerUnit));
    }
    worldPictures_ = true;
    for (const SpriteDraw& d : frame.sprites) {
      regions_.push_back(SpriteRegion(*d.sprite, d.quad.axisX.Length() * pixelsPerUnit,
                                      d.quad.axisY.Length() * pixelsPerUnit));
    }
    worldPictures_ = false;
    atlas_.Upload();
    const Region* region = regions_.data();

    glBindVertexArray(vao_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const std::size_t still = DrawStill(frame, rowX, rowY);

    // The masks write the stencil for the sprites drawn inside or outside them; when the frame has
    // none of those (the robot's glow is off most of a run), nothing would read it.
    bool masked = false;
    for (std::size_t i = still; i < frame.sprites.size() && !masked; ++i)
      masked = frame.sprites[i].mask != SpriteMaskInteraction::None;
    bool anyMask = false;
    if (masked && !frame.masks.empty() && Ready(mask_)) {
      glUseProgram(mask_.id);
      SetRows(mask_, rowX, rowY);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glEnable(GL_STENCIL_TEST);
      glStencilMask(0xFF);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      for (const MaskDraw& m : frame.masks) {
        const Region& reg = *region++;
        if (reg.texture == 0) continue;
        glUniform1f(mask_.Uniform("uCutoff"), std::clamp(m.alphaCutoff, 0.0f, 1.0f));
        PushQuad(m.quad, reg, 0xFFFFFFFFu);
        Flush(reg.texture);
        anyMask = true;
      }
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    region = regions_.data() + frame.masks.size() + still;

    const bool occlude = DrawOcclusion(frame, still, pixelsPerUnit, rowX, rowY);
    CopyStill(still, frame.sprites.size(), occlude);
    // The rasteriser starts on the cores and the still bottom while the sprites are handed over.
    if (occlude) glFlush();
    // Sprites in plain white draw with the texture alone, where that program is linked.
    const bool plain = plain_.id != 0;
    if (plain) {
      glUseProgram(plain_.id);
      SetRows(plain_, rowX, rowY);
    }
    glUseProgram(quad_.id);
    SetRows(quad_, rowX, rowY);
    bool batchTinted = true;
    GLuint batchTexture = 0;
    auto batchMask = SpriteMaskInteraction::None;
    SetStencilFor(batchMask, anyMask);
    for (std::size_t i = still; i < frame.sprites.size(); ++i) {
      const SpriteDraw& d = frame.sprites[i];
      const Region& reg = *region++;
      if (reg.texture == 0) continue;
      const std::uint32_t rgba = PackPremultiplied(d.color);
      const bool tinted = !plain || rgba != kWhite;
      bool full = vertices_.size() >= static_cast<std::size_t>(kMaxQuadsPerDraw) * 4;
      if (reg.texture != batchTexture || d.mask != batchMask || tinted != batchTinted || full) {
        Flush(batchTexture);
        batchTexture = reg.texture;
        if (d.mask != batchMask) {
          batchMask = d.mask;
          SetStencilFor(batchMask, anyMask);
        }
        if (tinted != batchTinted) {
          batchTinted = tinted;
          glUseProgram(tinted ? quad_.id : plain_.id);
        }
      }
      PushQuad(d.quad, reg, rgba, occlude ? DepthOf(i, frame.sprites.size()) : 0.0f);
      ++stats_.spritesDrawn;
      stats_.worldPixels += static_cast<double>(Area(d.quad) * (reg.x1 - reg.x0) * (reg.y1 - reg.y0) *
                                                pixelsPerUnit * pixelsPerUnit);
    }
    Flush(batchTexture);
    glDisable(GL_STENCIL_TEST);
    if (occlude) {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
    }
  }

  // Sprite i of n in the world's drawing order, as a depth: later sprites are nearer.
  static float DepthOf(std::size_t i, std::size_t n) {
    return 1.0f - 2.0f * static_cast<float>(i + 1) / static_cast<float>(n + 2);
  }

  // Where the sprites above the still bottom cover the world more than kOcclusionOverdraw times
  // over, the opaque cores of those drawn opaque (no mask, full alpha) go first, nearest first,
  // into the depth buffer alone; the sprites then draw in their order with the depth test, so
  // what an opaque core of a later sprite hides is never shaded. Under an opaque texel nothing
  // shows, so the picture is the same as without the pass. False when the pass is not drawn.
  bool DrawOcclusion(const RenderFrame& frame, std::size_t still, float pixelsPerUnit, const float rowX[3],
                     const float rowY[3]) {
    if (!occlude_ || depth_.id == 0 || scene_.depthStencil == 0) return false;
    const Region* regions = regions_.data() + frame.masks.size();
    double covered = 0;
    for (std::size_t i = still; i < frame.sprites.size(); ++i) {
      const SpriteDraw& d = frame.sprites[i];
      const Region& reg = regions[i];
      covered += static_cast<double>(Area(d.quad) * (reg.x1 - reg.x0) * (reg.y1 - reg.y0));
    }
    covered *= static_cast<double>(pixelsPerUnit) * pixelsPerUnit;
    if (covered < kOcclusionOverdraw * scene_.width * scene_.height) return false;
    for (std::size_t i = frame.sprites.size(); i-- > still;) {
      const SpriteDraw& d = frame.sprites[i];
      const Region& reg = regions[i];
      if (reg.texture == 0 || !reg.HasCore() || d.mask != SpriteMaskInteraction::None ||
          (PackPremultiplied(d.color) >> 24) != 0xFFu) {
        continue;
      }
      // A small core hides too little to pay for its two triangles.
      const float corePixels =
          Area(d.quad) * (reg.cx1 - reg.cx0) * (reg.cy1 - reg.cy0) * pixelsPerUnit * pixelsPerUnit;
      if (corePixels < kMinCorePixels) continue;
      if (vertices_.size() >= static_cast<std::size_t>(kMaxQuadsPerDraw) * 4) Flush(0);
      if (vertices_.empty()) {
        glUseProgram(depth_.id);
        SetRows(depth_, rowX, rowY);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      }
      Region core = reg;
      core.x0 = reg.cx0;
      core.y0 = reg.cy0;
      core.x1 = reg.cx1;
      core.y1 = reg.cy1;
      PushQuad(d.quad, core, kWhite, DepthOf(i, frame.sprites.size()));
      ++stats_.spritesOccluding;
    }
    if (stats_.spritesOccluding == 0) return false;
    Flush(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    return true;
  }

  void Fullscreen() {
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
  }

  // The effects a frame's settings use: what is at zero strength is left out of the program.
  static unsigned PostBits(const PostProcessSettings& post) {
    unsigned bits = 0;
    if (post.bloomIntensity > 0.0f) bits |= kPostBloom;
    if (ChromaticFringe(post.chromaticAberration) > 0.0f) bits |= kPostAberration;
    if (post.lensDistortion != 0.0f) bits |= kPostDistortion;
    if (post.hueShift != 0.0f || post.saturation != 0.0f || post.postExposure != 0.0f) bits |= kPostColor;
    if (post.vignetteIntensity > 0.0f) bits |= kPostVignette;
    return bits;
  }

  void DrawPost(const PostProcessSettings& post, Program& program) {
    stats_.postPass = true;
    stats_.postEffects = PostBits(post);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    bool bloom = (stats_.postEffects & kPostBloom) != 0 && Ready(bright_) && Ready(blur_);
    if (bloom) {
      // Bloom at a quarter of the world target: cheap, and the blur reaches further.
      int bw = std::max(1, scene_.width / 4), bh = std::max(1, scene_.height / 4);
      bloomA_.Ensure(bw, bh, false);
      bloomB_.Ensure(bw, bh, false);
      glViewport(0, 0, bw, bh);
      glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
      glUseProgram(bright_.id);
      glUniform1f(bright_.Uniform("uThreshold"), post.bloomThreshold);
      glBindTexture(GL_TEXTURE_2D, scene_.texture);
      Fullscreen();
      glUseProgram(blur_.id);
      float spread = 0.5f + post.bloomScatter;
      glBindFramebuffer(GL_FRAMEBUFFER, bloomB_.fbo);
      glUniform2f(blur_.Uniform("uStep"), spread / bw, 0.0f);
      glBindTexture(GL_TEXTURE_2D, bloomA_.texture);
      Fullscreen();
      glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
      glUniform2f(blur_.Uniform("uStep"), 0.0f, spread / bh);
      glBindTexture(GL_TEXTURE_2D, bloomB_.texture);
      Fullscreen();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
               static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height));
    if (bloom && stats_.postEffects == kPostBloom && bloomAdd_.id != 0) {
      AddBloomOverCopy(post.bloomIntensity);
      return;
    }
    glUseProgram(program.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom ? bloomA_.texture : scene_.texture);
    glUniform1f(program.Uniform("uBloomIntensity"), bloom ? post.bloomIntensity : 0.0f);
    glUniform1f(program.Uniform("uHue"), post.hueShift * std::numbers::pi_v<float> / 180.0f);
    glUniform1f(program.Uniform("uSaturation"), 1.0f + post.saturation / 100.0f);
    glUniform1f(program.Uniform("uExposure"), std::exp2(post.postExposure));
    const float fringe =
        ChromaticFringe(post.chromaticAberration) * std::min(viewport_.width, viewport_.height);
    glUniform2f(program.Uniform("uFringe"), fringe / viewport_.width, fringe / viewport_.height);
    glUniform1f(program.Uniform("uDistortion"), post.lensDistortion);
    glUniform1f(program.Uniform("uVignette"), post.vignetteIntensity);
    glUniform1f(program.Uniform("uVignetteSmooth"), post.vignetteSmoothness);
    glUniform3f(program.Uniform("uVignetteColor"), post.vignetteColor.r, post.vignetteColor.g,
                post.vignetteColor.b);
    Fullscreen();
    glActiveTexture(GL_TEXTURE0);
  }

  // The bloom alone, as the composite would draw it: the world copied into the viewport as it
  // is (a copy costs a software driver far less than a pass that samples it) and the bloom added
  // over it in the blend, which saturates as the composite's clamp does.
  void AddBloomOverCopy(float intensity) {
    stats_.bloomOverCopy = true;
    const int vx = static_cast<int>(viewport_.x), vy = static_cast<int>(viewport_.y);
    const int vw = static_cast<int>(viewport_.width), vh = static_cast<int>(viewport_.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scene_.width, scene_.height, vx, vy, vx + vw, vy + vh, GL_COLOR_BUFFER_BIT,
                      scene_.width == vw && scene_.height == vh ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const float w = viewport_.width, h = viewport_.height;
    const float pixelX[3] = {2.0f / w, 0.0f, -1.0f}, pixelY[3] = {0.0f, 2.0f / h, -1.0f};
    glUseProgram(bloomAdd_.id);
    SetRows(bloomAdd_, pixelX, pixelY);
    glUniform1f(bloomAdd_.Uniform("uIntensity"), intensity);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(vao_);
    vertices_.push_back({0, 0, 0, 0, kWhite});
    vertices_.push_back({w, 0, 1, 0, kWhite});
    vertices_.push_back({0, h, 0, 1, kWhite});
    vertices_.push_back({w, h, 1, 1, kWhite});
    Flush(bloomA_.texture);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
  }

  // --- UI ---

  // The UI's quads are gathered through the frame and drawn at its end, after the pictures they
  // brought have gone up (see Atlas::Upload).
  void BeginUI() {
    uiOpen_ = true;
    uiVertices_.clear();
    uiBatches_.clear();
  }

  void FlushUI() {
    if (!uiOpen_) return;
    atlas_.Upload();
    if (uiBatches_.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
               static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height));
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Pixels from the viewport's bottom left to clip space.
    float rowX[3] = {2.0f / viewport_.width, 0.0f, -1.0f};
    float rowY[3] = {0.0f, 2.0f / viewport_.height, -1.0f};
    if (solid_.id != 0) {
      glUseProgram(solid_.id);
      SetRows(solid_, rowX, rowY);
    }
    glUseProgram(quad_.id);
    SetRows(quad_, rowX, rowY);
    bool solid = false;
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    constexpr std::size_t kReach = static_cast<std::size_t>(kMaxQuadsPerDraw) * 4;
    // One upload for the whole UI when the indices reach it all; each batch draws its part.
    const bool together = uiVertices_.size() <= kReach;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (together) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(Vertex)),
                   uiVertices_.data(), GL_STREAM_DRAW);
    }
    for (const UIBatch& b : uiBatches_) {
      if (!together) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.count * sizeof(Vertex)),
                     &uiVertices_[b.first], GL_STREAM_DRAW);
      }
      if (b.solid != solid) {
        solid = b.solid;
        glUseProgram(solid ? solid_.id : quad_.id);
      }
      const std::size_t firstIndex = together ? b.first / 4 * 6 : 0;
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count / 4 * 6), GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(firstIndex * sizeof(std::uint16_t)));
      ++stats_.drawCalls;
    }
  }

  void AddUIQuad(const Region& reg, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                 float v1, std::uint32_t rgba, bool solidColour = false) {
    constexpr std::size_t kReach = static_cast<std::size_t>(kMaxQuadsPerDraw) * 4;
    // A large rectangle of one colour (a dimmer over the screen) is drawn without the texture; a
    // small one stays in the batch around it rather than costing a draw of its own.
    const bool solid = solidColour && solid_.id != 0 && (x1 - x0) * (y1 - y0) >= kSolidPixels;
    if (uiBatches_.empty() || reg.texture != uiBatches_.back().texture || solid != uiBatches_.back().solid ||
        uiBatches_.back().count >= kReach) {
      uiBatches_.push_back({reg.texture, uiVertices_.size(), 0, solid});
    }
    uiVertices_.push_back({x0, y0, u0, v0, rgba});
    uiVertices_.push_back({x1, y0, u1, v0, rgba});
    uiVertices_.push_back({x0, y1, u0, v1, rgba});
    uiVertices_.push_back({x1, y1, u1, v1, rgba});
    uiBatches_.back().count += 4;
  }

  // --- text ---

  static int PixelSize(float size) {
    return std::clamp(static_cast<int>(std::lround(std::isfinite(size) ? size : 16.0f)), 4, 256);
  }

  TTF_Font* Font(bool bold, int px) {
    if (!ttfStarted_ && TTF_WasInit() == 0) return nullptr;
    int key = px * 2 + (bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(bold ? kFontBold : kFontRegular, px);
    if (f == nullptr && fontWarned_.insert(bold).second) {
      Write(std::string("GL backend: cannot open the font ") + (bold ? kFontBold : kFontRegular) + ": " +
            TTF_GetError());
    }
    if (f != nullptr) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
  }

  // The glyph cache's hash of the regular (0) or bold (1) font file; 0 when there is no cache.
  std::uint64_t FontKey(bool bold) {
    if (!glyphCache_.Enabled()) return 0;
    if (!fontKeys_ && glyphWarmUp_) {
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
  Face* FaceFor(bool bold, int px) {
    const int key = px * 2 + (bold ? 1 : 0);
    auto it = faces_.find(key);
    if (it != faces_.end())
      return it->second.lineSkip > 0 || it->second.font != nullptr ? &it->second : nullptr;
    Face& face = faces_[key];
    face.bold = bold;
    face.px = px;
    face.key = {FontKey(bold), px};
    if (face.key.font != 0) face.cached = glyphCache_.Find(face.key);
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

  const Glyph& GlyphFor(Face& face, char32_t cp) {
    std::uint64_t key = (static_cast<std::uint64_t>(cp) << 10) | (static_cast<std::uint64_t>(face.px) << 1) |
                        (face.bold ? 1u : 0u);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (face.cached != nullptr) {
      auto c = face.cached->glyphs.find(cp);
      if (c != face.cached->glyphs.end()) {
        g.advance = c->second.advance;
        if (c->second.width > 0) {
          g.w = c->second.width;
          g.h = c->second.height;
          g.region = AddToAtlas(g.w, g.h, c->second.pixels.data());
        }
        face.cached->glyphs.erase(c);  // in the atlas now; a rebuilt atlas has the font draw it again
        return glyphs_.emplace(key, g).first->second;
      }
    }
    if (face.font == nullptr) face.font = Font(face.bold, face.px);
    TTF_Font* font = face.font;
    if (font == nullptr) return glyphs_.emplace(key, g).first->second;
    const char32_t asked = cp;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphIsProvided32(font, cp) == 0) cp = U'?';
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
    GlyphCache::Glyph stored{.advance = g.advance};
    if (cp != U' ' && cp != U'\t') {
      SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
      if (s != nullptr) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (rgba != nullptr) {
          g.w = rgba->w;
          g.h = rgba->h;
          g.region = Upload(rgba);
          SDL_FreeSurface(rgba);
          if (face.key.font != 0) {
            stored.width = g.w;
            stored.height = g.h;
            stored.pixels = pixels_;
          }
        }
      }
    }
    if (face.key.font != 0) glyphCache_.Add(face.key, face.lineSkip, asked, stored);
    return glyphs_.emplace(key, g).first->second;
  }

  static void Decode(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
      auto c = static_cast<unsigned char>(s[i]);
      int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
      bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
      for (int k = 1; ok && k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cc >> 6) != 2) ok = false;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!ok) {
        out.push_back(U'\uFFFD');  // a broken byte shows as one replacement mark and is skipped
        ++i;
        continue;
      }
      out.push_back(cp);
      i += static_cast<std::size_t>(len);
    }
  }

  // Lines of codepoints_ (see TextLines.h): hard breaks at '\n', soft ones at spaces to fit.
  void LayOut(Face& face, const UITextDraw& text) {
    advances_.clear();
    for (char32_t cp : codepoints_) advances_.push_back(static_cast<float>(GlyphFor(face, cp).advance));
    BreakLines(codepoints_, advances_, text.rect.width, text.wrap, lines_);
  }

  SDL_Window* window_;
  Log* log_;
  ResourceStore* resources_;
  int drawableW_ = 1, drawableH_ = 1;
  Rect viewport_{0, 0, 1, 1};
  bool customViewport_ = false;
  GLint maxTexture_ = 2048;

  Program quad_{"sprite", glsl::kQuadVertex, glsl::kQuadFragment};
  Program plain_{"plain sprite", glsl::kQuadVertex, glsl::kPlainFragment};
  Program depth_{"occlusion", glsl::kQuadVertex, glsl::kDepthFragment};
  Program copy_{"still copy", glsl::kQuadVertex, glsl::kCopyFragment};
  Program solid_{"solid", glsl::kQuadVertex, glsl::kSolidFragment};
  Program bloomAdd_{"bloom over a copy", glsl::kQuadVertex, glsl::kBloomAddFragment};
  Program mask_{"mask", glsl::kQuadVertex, glsl::kMaskFragment};
  Program bright_{"bloom threshold", glsl::kFullscreenVertex, glsl::kBrightFragment};
  Program blur_{"blur", glsl::kFullscreenVertex, glsl::kBlurFragment};
  std::array<Program, kPostVariants> posts_;
  GLuint vao_ = 0, emptyVao_ = 0, vbo_ = 0, ibo_ = 0;
  Target scene_, bloomA_, bloomB_;
  // The bottom of the world that stood still: its sprites drawn once into `still_` and copied
  // into the world target each frame while they keep standing still.
  struct StillKey {
    std::uint64_t sprite;
    Vec2 origin, axisX, axisY;
    std::uint32_t rgba;
    GLuint texture;
    float u0, v0, u1, v1;
    bool operator==(const StillKey&) const = default;
  };
  struct StillView {
    float rowX[3], rowY[3];
    Color background;
    int width, height;
    bool operator==(const StillView& o) const {
      return std::equal(rowX, rowX + 3, o.rowX) && std::equal(rowY, rowY + 3, o.rowY) &&
             background.r == o.background.r && background.g == o.background.g &&
             background.b == o.background.b && background.a == o.background.a && width == o.width &&
             height == o.height;
    }
  };
  static constexpr std::size_t kStillReach = 64;  // sprites from the bottom looked at
  Target still_;
  bool shareStill_ = true;
  bool occlude_ = true;
  std::vector<StillKey> stillKeys_, lastKeys_, keys_;
  StillView stillView_{};
  Atlas atlas_;
  bool resetAtlas_ = false;
  Region white_;
  std::unordered_map<std::uint64_t, Region> sprites_;
  std::unordered_set<std::uint64_t> failed_;
  RasterCache rasterCache_;
  GlyphCache glyphCache_;
  std::shared_ptr<GlCacheWarmUp> glyphWarmUp_;  // until the first text is drawn
  std::optional<std::array<std::uint64_t, 2>> fontKeys_;
  ProgramCache programCache_;
  ProgramCache::Binary binary_;
  std::string driver_;  // GL_RENDERER and GL_VERSION: a binary is good for this driver only
  std::uint64_t framesShown_ = 0;
  std::unordered_map<std::uint64_t, std::optional<RasterCache::Key>> svgKeys_;  // by sprite id
  RasterCache::Picture cached_;
  std::vector<Vertex> vertices_;
  std::vector<Region> regions_;  // of the frame's masks and sprites, in drawing order
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> trimmed_;
  std::vector<int> coreScratch_;
  bool worldPictures_ = false;  // pictures made now are the world's sprites (see AddPicture)
  bool trim_ = true;

  struct UIBatch {
    GLuint texture;
    std::size_t first, count;  // vertices in uiVertices_
    bool solid;                // drawn in its vertex colour alone
  };
  bool uiOpen_ = false;
  std::vector<Vertex> uiVertices_;
  std::vector<UIBatch> uiBatches_;

  bool ttfStarted_ = false;
  bool timing_ = false;
  double postSeconds_ = 0.0;
  std::map<int, TTF_Font*> fonts_;
  std::map<int, Face> faces_;
  std::unordered_set<bool> fontWarned_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::vector<char32_t> codepoints_;
  std::vector<float> advances_;
  std::vector<Line> lines_;

  GlFrameStats stats_;
  GlFrameStats lastStats_;
};

}  // namespace

void PrepareGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::shared_ptr<GlCacheWarmUp> WarmUpGlCaches(const std::filesystem::path& spriteCache,
                                              const std::filesystem::path& glyphCache) {
  auto warmUp = std::make_shared<GlCacheWarmUp>();
  warmUp->spriteDir = spriteCache;
  warmUp->glyphDir = glyphCache;
  if (!spriteCache.empty()) {
    warmUp->pictures =
        std::async(std::launch::async, [dir = spriteCache] { return RasterCache::ReadFirstFrame(dir); });
  }
  if (!glyphCache.empty()) {
    warmUp->glyphs = std::async(std::launch::async, [dir = glyphCache, seed = GlyphSeed()] {
      GlCacheWarmUp::Glyphs g;
      g.fonts = FontKeys(seed);
      g.faces = GlyphCache::ReadFirstFrame(dir, {g.fonts[0], g.fonts[1]});
      return g;
    });
  }
  return warmUp;
}

std::unique_ptr<GlRenderBackend> CreateGlBackend(SDL_Window* window, int drawableWidth, int drawableHeight,
                                                 Log* log, ResourceStore* resources,
                                                 const std::filesystem::path& programCache) {
  auto backend =
      std::make_unique<GlBackendImpl>(window, drawableWidth, drawableHeight, log, resources, programCache);
  if (!backend->Init()) return nullptr;
  return backend;
}

std::unique_ptr<GlRenderBackend> CreateUnstartedGlBackend(Log* log, ResourceStore* resources,
                                                          const std::filesystem::path& programCache) {
  return std::make_unique<GlBackendImpl>(nullptr, 1, 1, log, resources, programCache);
}

}  // namespace platform
