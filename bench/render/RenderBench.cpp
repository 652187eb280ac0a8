// 10,000 sprites of 8 textures per frame: our batcher (the GL ES backend with its atlas)
// against SDL's own renderer drawing the same sprites with SDL_RenderGeometry, one after the
// other in one program under the same driver. Run under xvfb-run where there is no display.
//
// Both sides rebuild every sprite's corners each frame (the sprites drift), draw in the same
// sorting order, and present the frame. SDL gets its best case for that order: one
// SDL_RenderGeometry call per run of sprites sharing a texture. Ours draws the world into its
// target at render scale 1 with the post pass off, then blits it to the window.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/GoalMain.h"
#include "platform/core/Log.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Sprite.h"
#include "platform/render/gl/GlBackend.h"

namespace {

using namespace platform;

// Builds one fixed pseudo-random scene of drifting sprites and times drawing it two ways. Each
// benchmark first asks VideoReady and TheWorld, which set up SDL and the sprites once and are
// shared afterwards, and skips itself if either failed. Inside the timed loop each side works out
// the corners again from the same items, draws and presents; windows, contexts and textures are
// made and freed outside it. SDL's GL attributes are global, so the SDL benchmark resets them
// before it opens its window. The goal in main finds both timings by benchmark name.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kSprites = 10000;
// Half the visible height in world units: the window's 960 pixels span 20 units, 48 pixels to a
// unit.
constexpr float kOrthoSize = 10.0f;
constexpr float kSpriteSize = 0.5f;  // world units: 24 px on this window
const char* const kTextures[8] = {"battery", "meteor", "heal",       "coin",
                                  "rgb",     "slowmo", "heart_full", "catch_spark"};

// The texture field indexes kTextures and World::sprites alike; drift is in world units per frame,
// rotation in radians.
struct Item {
  int texture;
  int order;
  Vec2 start;
  Vec2 drift;
  float rotation;
};

struct World {
  std::vector<Item> items;
  std::vector<std::shared_ptr<Sprite>> sprites;
  bool ok = false;

  World() {
    // A fixed seed gives both benchmarks, and every run of the program, the same scene.
    std::uint32_t seed = 12345;
    auto next = [&] {
      // Unsigned arithmetic wraps at 2^32. Dropping the low 8 bits leaves 24, which a float holds
      // exactly, so the result is at least 0 and below 1.
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) / 16777216.0f;
    };
    float halfW = kOrthoSize * kWidth / kHeight;
    for (int i = 0; i < kSprites; ++i) {
      // Initialisers in braces are evaluated left to right, so the seven draws for an item come in
      // a fixed order; changing their number or order changes the whole scene.
      items.push_back({static_cast<int>(next() * 8) % 8,
                       static_cast<int>(next() * 10),
                       {(next() * 2 - 1) * halfW, (next() * 2 - 1) * kOrthoSize},
                       {(next() - 0.5f) * 0.02f, (next() - 0.5f) * 0.02f},
                       next() * 6.28f});
    }
    // Stability keeps items of equal order as they were generated, so both sides draw overlapping
    // sprites in one agreed sequence.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });
    for (const char* name : kTextures) {
      std::string error;
      auto s = LoadSpriteFile(std::string(SPARKBOT_ASSET_DIR) + "/sprites/" + name + ".svg", error);
      if (!s) {
        std::fprintf(stderr, "bench_render: sprite %s: %s\n", name, error.c_str());
        // Leaving here keeps ok false, and both benchmarks then skip instead of indexing a short
        // sprite list.
        return;
      }
      // Every texture drawn at the same size, whatever its own.
      s->pixelsPerUnit = s->pixelSize.y / kSpriteSize;
      // Pushed in kTextures order, because Item::texture is used directly as the index.
      sprites.push_back(s);
    }
    ok = true;
  }

  // Where sprite i stands at frame f.
  Vec2 At(const Item& it, long f) const {
    // The drift starts over every 600 frames, so a long run can't carry the sprites away: at most
    // 0.01 units a frame over 599 frames is 5.99 units.
    float t = static_cast<float>(f % 600);
    return it.start + it.drift * t;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

struct Video {
  bool ok = false;
  Video() {
    ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!ok) std::fprintf(stderr, "bench_render: no display: %s\n", SDL_GetError());
  }
};

// The static makes SDL_Init run once, although the benchmark library may enter each benchmark
// several times.
bool VideoReady() {
  static Video video;
  return video.ok;
}

void BM_SpriteBatch(benchmark::State& state) {
  // The display is checked first, so without one the sprites are not even loaded.
  if (!VideoReady() || !TheWorld().ok) {
    state.SkipWithError("no display or sprites");
    return;
  }
  World& w = TheWorld();
  // SDL reads the GL attributes while it creates the window, so they must be set before that.
  PrepareGlAttributes();
  SDL_Window* window = SDL_CreateWindow("batch", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  SDL_GLContext ctx = window ? SDL_GL_CreateContext(window) : nullptr;
  if (ctx == nullptr) {
    state.SkipWithError("no GL ES 3 context");
    if (window) SDL_DestroyWindow(window);
    return;
  }
  // Without this a frame could wait for the display's refresh, and the timing would measure the
  // wait.
  SDL_GL_SetSwapInterval(0);
  // Declared outside the block below so that it outlives the backend, which is given its address.
  // The block ends before the context is deleted, so the backend is released while its context
  // still exists.
  Log log;
  {
    auto backend = CreateGlBackend(window, kWidth, kHeight, &log, nullptr);
    if (!backend) {
      state.SkipWithError("backend refused the context");
    } else {
      RenderFrame frame;
      frame.hasCamera = true;
      frame.camera.orthographicSize = kOrthoSize;
      frame.renderScale = 1.0f;
      // Sized once and overwritten in place, so the timed loop doesn't grow the list.
      frame.sprites.resize(w.items.size());
      long f = 0;
      for (auto _ : state) {
        for (std::size_t i = 0; i < w.items.size(); ++i) {
          const Item& it = w.items[i];
          const Sprite& s = *w.sprites[static_cast<std::size_t>(it.texture)];
          float c = std::cos(it.rotation), sn = std::sin(it.rotation);
          Vec2 ax{c * kSpriteSize, sn * kSpriteSize}, ay{-sn * kSpriteSize, c * kSpriteSize};
          SpriteDraw& d = frame.sprites[i];
          d.sprite = &s;
          // A quad is a corner and two edge vectors. Unrotated at (1, 2), the edges are (0.5, 0)
          // and (0, 0.5) and the corner is (0.75, 1.75), which keeps the sprite centred on its
          // position.
          d.quad = {w.At(it, f) - ax * 0.5f - ay * 0.5f, ax, ay};
          d.sortingOrder = it.order;
        }
        backend->DrawWorld(frame);
        backend->EndFrame();
        SDL_GL_SwapWindow(window);
        ++f;
      }
      state.counters["drawCalls"] = backend->LastFrameStats().drawCalls;
    }
  }
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(window);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SdlRenderer(benchmark::State& state) {
  if (!VideoReady() || !TheWorld().ok) {
    state.SkipWithError("no display or sprites");
    return;
  }
  World& w = TheWorld();
  // Clears the process-wide attributes the batch benchmark may have left, so SDL's renderer picks
  // its own.
  SDL_GL_ResetAttributes();
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  // SDL turns batching off by default when a driver is named, as the line above does, so it is
  // asked for. Both hints must precede SDL_CreateRenderer.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError("no SDL renderer");
    if (window) SDL_DestroyWindow(window);
    return;
  }
  // 0.5 * 960 / 20 = 24, so each SVG is rasterised at the size it is drawn.
  const int px = static_cast<int>(std::lround(kSpriteSize * kHeight / (2 * kOrthoSize)));
  std::vector<SDL_Texture*> textures;
  for (const auto& s : w.sprites) {
    SDL_RWops* rw = SDL_RWFromFile(s->file.string().c_str(), "rb");
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, px, px);
    SDL_RWclose(rw);
    SDL_Texture* t = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // A failed load still pushes its null, which keeps the later textures at their own indices.
    textures.push_back(t);
  }
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  // Room for the largest possible run, all sprites in one; clear() keeps the capacity, so the
  // timed loop doesn't reallocate.
  vertices.reserve(static_cast<std::size_t>(kSprites) * 4);
  indices.reserve(static_cast<std::size_t>(kSprites) * 6);
  const float ppu = kHeight / (2 * kOrthoSize);
  long f = 0;
  int calls = 0;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 26, 31, 46, 255);
    SDL_RenderClear(renderer);
    calls = 0;
    std::size_t i = 0;
    while (i < w.items.size()) {
      int tex = w.items[i].texture;
      vertices.clear();
      indices.clear();
      // Advances the outer loop's i to the end of the run. Textures 3, 3, 5, 3 make three calls:
      // the last 3 can't join the first two without changing the drawing order.
      for (; i < w.items.size() && w.items[i].texture == tex; ++i) {
        const Item& it = w.items[i];
        float c = std::cos(it.rotation), sn = std::sin(it.rotation);
        Vec2 ax{c * kSpriteSize, sn * kSpriteSize}, ay{-sn * kSpriteSize, c * kSpriteSize};
        Vec2 o = w.At(it, f) - ax * 0.5f - ay * 0.5f;
        Vec2 corners[4] = {o, o + ax, o + ay, o + ax + ay};
        // Texture v grows downwards while world y grows upwards, so the two lower corners take v =
        // 1.
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        int base = static_cast<int>(vertices.size());
        for (int k = 0; k < 4; ++k) {
          // World to window pixels, y down.
          float x = corners[k].x * ppu + kWidth * 0.5f;
          // World y = 10 lands on pixel 0 and y = -10 on pixel 960.
          float y = kHeight * 0.5f - corners[k].y * ppu;
          vertices.push_back({{x, y}, {255, 255, 255, 255}, {uv[k][0], uv[k][1]}});
        }
        // Two triangles sharing the edge from corner 1 to corner 2. The second sprite of a run has
        // base 4 and adds 4, 5, 6, 6, 5, 7.
        for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(base + k);
      }
      SDL_RenderGeometry(renderer, textures[static_cast<std::size_t>(tex)], vertices.data(),
                         static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
      ++calls;
    }
    SDL_RenderPresent(renderer);
    ++f;
  }
  state.counters["geometryCalls"] = calls;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Textures go before the renderer, since destroying the renderer frees what is left of them and
  // these pointers would dangle.
  for (SDL_Texture* t : textures) {
    if (t) SDL_DestroyTexture(t);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

// MinTime and UseRealTime become part of the reported name, so a change here must be repeated in
// the goal's names in main.
BENCHMARK(BM_SpriteBatch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SdlRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Frames per second: ours over SDL's, the inverse of the time per frame.
  int rc = RunWithGoals(argc, argv,
                        {{.name = "sprite-batch-vs-sdl-renderer",
                          .numerator = "BM_SdlRenderer/min_time:2.000/real_time",
                          .denominator = "BM_SpriteBatch/min_time:2.000/real_time",
                          .bound = 1.5,
                          .lessIsBetter = false,
                          .unit = "x"}});
  // Runs after the last benchmark has destroyed its window; rc carries the result past it.
  SDL_Quit();
  return rc;
}
