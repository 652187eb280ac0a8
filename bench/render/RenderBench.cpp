// 10,000 sprites of 8 textures per frame: our batcher (the GL ES backend with its atlas)
// against SDL's own renderer drawing the same sprites with SDL_RenderGeometry, one after the
// other in one program under the same driver, in alternating blocks of frames (each in a window of
// its own), compared by their median frames. Run under xvfb-run where there is no display.
//
// Both sides rebuild every sprite's corners each frame (the sprites drift), draw in the same
// sorting order, and present the frame. SDL gets its best case for that order: one
// SDL_RenderGeometry call per run of sprites sharing a texture. Ours draws the world into its
// target at render scale 1 with the post pass off, then blits it to the window.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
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

// Our side: the GL ES backend on a window of its own, the world at render scale 1, post pass off.
class Batcher {
 public:
  bool Open(std::string& error) {
    PrepareGlAttributes();
    window_ = SDL_CreateWindow("batch", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    context_ = window_ != nullptr ? SDL_GL_CreateContext(window_) : nullptr;
    if (context_ == nullptr) return error = "no GL ES 3 context", false;
    SDL_GL_SetSwapInterval(0);
    backend_ = CreateGlBackend(window_, kWidth, kHeight, &log_, nullptr);
    if (!backend_) return error = "the backend refused the context", false;
    frame_.hasCamera = true;
    frame_.camera.orthographicSize = kOrthoSize;
    frame_.renderScale = 1.0f;
    frame_.sprites.resize(TheWorld().items.size());
    return true;
  }
  ~Batcher() {
    if (context_ != nullptr) SDL_GL_MakeCurrent(window_, context_);
    backend_.reset();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  void Frame(long f) {
    SDL_GL_MakeCurrent(window_, context_);  // the SDL renderer's context was current
    const World& w = TheWorld();
    for (std::size_t i = 0; i < w.items.size(); ++i) {
      const Item& it = w.items[i];
      const Sprite& s = *w.sprites[static_cast<std::size_t>(it.texture)];
      float c = std::cos(it.rotation), sn = std::sin(it.rotation);
      Vec2 ax{c * kSpriteSize, sn * kSpriteSize}, ay{-sn * kSpriteSize, c * kSpriteSize};
      SpriteDraw& d = frame_.sprites[i];
      d.sprite = &s;
      d.quad = {w.At(it, f) - ax * 0.5f - ay * 0.5f, ax, ay};
      d.sortingOrder = it.order;
    }
    backend_->DrawWorld(frame_);
    backend_->EndFrame();
    SDL_GL_SwapWindow(window_);
  }
  int DrawCalls() const { return backend_->LastFrameStats().drawCalls; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  Log log_;
  std::unique_ptr<GlRenderBackend> backend_;
  RenderFrame frame_;
};

// SDL's side: its GLES2 renderer on a window of its own, one SDL_RenderGeometry call per run of
// sprites sharing a texture (the renderer makes its own context current for its calls).
class SdlSide {
 public:
  bool Open(std::string& error) {
    SDL_GL_ResetAttributes();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    window_ = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, 0);
    renderer_ = window_ != nullptr ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer_ == nullptr) return error = "no SDL renderer", false;
    const int px = static_cast<int>(std::lround(kSpriteSize * kHeight / (2 * kOrthoSize)));
    for (const auto& s : TheWorld().sprites) {
      SDL_RWops* rw = SDL_RWFromFile(s->file.string().c_str(), "rb");
      SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, px, px);
      SDL_RWclose(rw);
      SDL_Texture* t = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
      if (surface) SDL_FreeSurface(surface);
      if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      // Smooth filtering, as the game's atlas samples: SDL's default is nearest, which would
      // have the two sides draw different pictures of the same turned sprites.
      if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      textures_.push_back(t);
    }
    vertices_.reserve(static_cast<std::size_t>(kSprites) * 4);
    indices_.reserve(static_cast<std::size_t>(kSprites) * 6);
    return true;
  }
  ~SdlSide() {
    for (SDL_Texture* t : textures_) {
      if (t) SDL_DestroyTexture(t);
    }
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  void Frame(long f) {
    const World& w = TheWorld();
    const float ppu = kHeight / (2 * kOrthoSize);
    SDL_SetRenderDrawColor(renderer_, 26, 31, 46, 255);
    SDL_RenderClear(renderer_);
    calls_ = 0;
    std::size_t i = 0;
    while (i < w.items.size()) {
      int tex = w.items[i].texture;
      vertices_.clear();
      indices_.clear();
      for (; i < w.items.size() && w.items[i].texture == tex; ++i) {
        const Item& it = w.items[i];
        float c = std::cos(it.rotation), sn = std::sin(it.rotation);
        Vec2 ax{c * kSpriteSize, sn * kSpriteSize}, ay{-sn * kSpriteSize, c * kSpriteSize};
        Vec2 o = w.At(it, f) - ax * 0.5f - ay * 0.5f;
        Vec2 corners[4] = {o, o + ax, o + ay, o + ax + ay};
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        int base = static_cast<int>(vertices_.size());
        for (int k = 0; k < 4; ++k) {
          // World to window pixels, y down.
          float x = corners[k].x * ppu + kWidth * 0.5f;
          float y = kHeight * 0.5f - corners[k].y * ppu;
          vertices_.push_back({{x, y}, {255, 255, 255, 255}, {uv[k][0], uv[k][1]}});
        }
        for (int k : {0, 1, 2, 2, 1, 3}) indices_.push_back(base + k);
      }
      SDL_RenderGeometry(renderer_, textures_[static_cast<std::size_t>(tex)], vertices_.data(),
                         static_cast<int>(vertices_.size()), indices_.data(),
                         static_cast<int>(indices_.size()));
      ++calls_;
    }
    SDL_RenderPresent(renderer_);
  }
  int Calls() const { return calls_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int calls_ = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  return v.size() % 2 == 1 ? v[mid] : (v[mid - 1] + v[mid]) / 2.0;
}

// Both sides at once, in alternating blocks of frames, so that a machine growing busier or
// quieter weighs on both alike: an iteration is a block of ours and then a block of SDL's.
// Counters: the median frame of each side and their ratio, SDL's over ours (how many of our
// frames fit in one of SDL's).
void BM_SpriteBatchVsSdl(benchmark::State& state) {
  if (!VideoReady() || !TheWorld().ok) {
    state.SkipWithError("no display or sprites");
    return;
  }
  std::string error;
  Batcher ours;
  SdlSide sdl;
  if (!ours.Open(error) || !sdl.Open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  constexpr int kBlock = 3;
  long f = 0;
  for (int i = 0; i < kBlock; ++i, ++f) {  // pictures made, programs linked, outside the measure
    ours.Frame(f);
    sdl.Frame(f);
  }
  std::vector<double> oursMs, sdlMs;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) {
      const auto a = Clock::now();
      ours.Frame(f + i);
      oursMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    for (int i = 0; i < kBlock; ++i) {
      const auto a = Clock::now();
      sdl.Frame(f + i);
      sdlMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    f += kBlock;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  const double o = Median(oursMs), s = Median(sdlMs);
  state.counters["batch_ms"] = o;
  state.counters["sdl_ms"] = s;
  state.counters["ratio"] = o > 0 ? s / o : 0.0;
  state.counters["drawCalls"] = ours.DrawCalls();
  state.counters["geometryCalls"] = sdl.Calls();
}
BENCHMARK(BM_SpriteBatchVsSdl)->Unit(benchmark::kMillisecond)->Iterations(12)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // Frames per second: ours over SDL's, the inverse of the median frame's ratio.
  int rc = RunWithGoals(argc, argv,
                        {{.name = "sprite-batch-vs-sdl-renderer",
                          .numerator = "BM_SpriteBatchVsSdl/iterations:12/manual_time",
                          .bound = 1.5,
                          .lessIsBetter = false,
                          .unit = "x",
                          .counter = "ratio"}});
  SDL_Quit();
  return rc;
}
