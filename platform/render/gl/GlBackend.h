// The OpenGL ES 3.0 drawing backend, made by the desktop shell on its window's GL context.
// It keeps no vendor headers in its interface: the shell passes its SDL_Window and the drawable
// size in pixels, and calls Resize when the window changes.
//
//   PrepareGlAttributes();                 // before SDL_CreateWindow: ES 3.0, stencil, double buffer
//   window = SDL_CreateWindow(..., SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
//   context = SDL_GL_CreateContext(window);
//   auto backend = CreateGlBackend(window, drawableW, drawableH, &engine.log, &engine.resources);
//   backend->SetRasterCache(...); backend->SetGlyphCache(...);  // optional: kept between launches
//   RenderSystem::Install(engine, std::move(backend));
//   each frame: engine.Frame(dt); SDL_GL_SwapWindow(window);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/render/RenderBackend.h"

struct SDL_Window;

namespace platform {

class Log;
class ResourceStore;
class GlCacheWarmUp;

struct GlFrameStats {
  int drawCalls = 0;
  int spritesDrawn = 0;
  double worldPixels = 0;    // the world target's pixels the sprites' quads cover, overlaps counted
  int spritesStill = 0;      // of the sprites drawn, those copied from the last frames' still bottom
  int spritesOccluding = 0;  // sprites whose opaque core went into the depth buffer first
  int textureUploads = 0;
  bool postPass = false;
  bool bloomOverCopy = false;    // the bloom-only look: the world copied and the bloom added over it
  bool postAtWorldSize = false;  // the effects worked out at the smaller world target's size, scaled up
  unsigned postEffects = 0;      // the post pass's effects in use, one bit each (bloom first)
  int programsLinked = 0;        // programs made this frame, from source or from a stored binary
  int programsFromCache = 0;     // of which from a stored binary
};

class GlRenderBackend : public RenderBackend {
 public:
  // The window's drawable changed size (resize, full screen, a move to another display's DPI).
  virtual void Resize(int drawableWidth, int drawableHeight) = 0;
  // The part of the drawable the game is drawn in (letter-boxing), in pixels from the bottom
  // left; the rest is cleared black. The default is the whole drawable.
  virtual void SetViewport(Rect viewport) = 0;
  virtual const GlFrameStats& LastFrameStats() const = 0;
  // Sprites are stored and drawn without their transparent border (on by default); off draws
  // the same picture over the whole of each sprite's rectangle, for comparisons.
  virtual void SetSpriteTrimming(bool on) = 0;
  // The still bottom of the world is drawn once and copied while it stays still (on by default);
  // off draws every sprite every frame, for comparisons.
  virtual void SetStillSharing(bool on) = 0;
  // Opaque cores of the sprites hide what lies under them from shading where the world is
  // covered many times over (on by default); off shades every sprite whole, for comparisons.
  virtual void SetOcclusion(bool on) = 0;
  // Keeps rasterised sprites in `dir` between launches (empty: no cache, the default).
  virtual void SetRasterCache(const std::filesystem::path& dir) = 0;
  // Keeps rasterised glyphs in `dir` between launches (empty: no cache, the default).
  virtual void SetGlyphCache(const std::filesystem::path& dir) = 0;
  // What WarmUpGlCaches is reading, for the caches set above: the first frame takes its pictures
  // and glyphs from it, waiting only for what is not read yet.
  virtual void TakeWarmUp(std::shared_ptr<GlCacheWarmUp> warmUp) = 0;
  // Starts a backend made by CreateUnstartedGlBackend on the window's current GL ES 3 context;
  // false (with a log line) as CreateGlBackend would give null. Nothing may be drawn before.
  virtual bool Start(SDL_Window* window, int drawableWidth, int drawableHeight) = 0;
};

// Sets the SDL GL attributes the backend needs; call before the window is created.
void PrepareGlAttributes();

// Starts reading, on threads of their own, the entries of the sprite and glyph caches (in
// `spriteCache` and `glyphCache`) that the last launch's first frame drew, so that they are read
// while the window and its GL context are made. Hand the result to TakeWarmUp.
std::shared_ptr<GlCacheWarmUp> WarmUpGlCaches(const std::filesystem::path& spriteCache,
                                              const std::filesystem::path& glyphCache);

// The backend on the window's current GL ES 3 context, or null (with a log line) when the
// context is not GL ES 3 or a shader does not compile. Fonts come from DejaVu Sans. Linked
// programs are kept as the driver's binaries in `programCache` (empty: none kept).
std::unique_ptr<GlRenderBackend> CreateGlBackend(SDL_Window* window, int drawableWidth, int drawableHeight,
                                                 Log* log, ResourceStore* resources,
                                                 const std::filesystem::path& programCache = {});

// A backend made before its window exists, so that the game can be installed on it while the
// window and its GL context are made; Start it on that context before its first frame.
std::unique_ptr<GlRenderBackend> CreateUnstartedGlBackend(Log* log, ResourceStore* resources,
                                                          const std::filesystem::path& programCache = {});

}  // namespace platform
