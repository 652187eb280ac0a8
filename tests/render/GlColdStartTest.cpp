// What the GL backend does to start quickly must not change the picture: sprites and text drawn
// from the raster and glyph caches (read ahead or not) match freshly rasterised ones pixel for
// pixel, a damaged cache is drawn around and rewritten, and a picture too big for the small first
// atlas page draws whole.
// Skips when there is no display (run under xvfb-run).
#include <GLES3/gl3.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/RasterCache.h"
#include "tests/render/GlTestWindow.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Frame {
  std::vector<std::uint8_t> rgba;  // rows from the bottom, as GL reads them
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

struct Hud : RenderOverlay {
  Engine* engine = nullptr;
  std::shared_ptr<Sprite> big;
  void DrawOverlay(UIPainter& p) override {
    p.DrawUIImage(
        {.sprite = engine->resources.Load<Sprite>("button_round").get(), .rect = {20, 20, 100, 100}});
    p.DrawUIText({.text = "Score: 42", .rect = {270, 880, 250, 50}, .pixelSize = 34, .bold = true});
    if (big) p.DrawUIImage({.sprite = big.get(), .rect = {-300, -100, 600, 600}});
  }
};

class GlColdStartTest : public GlTestWindow {
 protected:
  GlColdStartTest() : GlTestWindow("cold start test", "gl-cold-start", kWidth, kHeight) {}

  // One launch of the game's art on a fresh backend (empty atlas, nothing rasterised in
  // memory), with the raster cache in `cacheDir` (empty: none) and, when given, the glyph cache
  // in `glyphDir`, both read ahead as a start does when `warm`; the log's lines go to `lines`.
  Frame Launch(const fs::path& cacheDir, std::shared_ptr<Sprite> big = nullptr,
               std::vector<std::string>* lines = nullptr, const fs::path& glyphDir = {}, bool warm = false) {
    Frame f;
    auto sink = std::make_shared<MemoryLogSink>();
    {
      Engine engine;
      engine.log.AddSink(sink);
      engine.resources.SetRoot(SPARKBOT_ASSET_DIR);
      auto screen = std::make_shared<HeadlessScreen>();
      screen->width = kWidth;
      screen->height = kHeight;
      engine.SetScreen(screen);
      std::shared_ptr<GlCacheWarmUp> warmUp = warm ? WarmUpGlCaches(cacheDir, glyphDir) : nullptr;
      auto backend = CreateGlBackend(window, kWidth, kHeight, &engine.log, &engine.resources);
      EXPECT_TRUE(backend);
      if (!backend) return f;
      backend->SetRasterCache(cacheDir);
      backend->SetGlyphCache(glyphDir);
      backend->TakeWarmUp(std::move(warmUp));
      auto system = RenderSystem::Install(engine, std::move(backend));
      GameObject* camObj = engine.CreateObject("Main Camera");
      camObj->tag = "MainCamera";
      camObj->AddComponent<Camera>()->orthographicSize = 10;
      for (auto [name, at] : {std::pair{"bg_backdrop", Vec2{0, 0}},
                              {"robot", {0.5f, -8.45f}},
                              {"battery", {-3, 6}},
                              {"meteor", {2, 3}}}) {
        GameObject* o = engine.CreateObject(name);
        o->transform.localPosition = at;
        EXPECT_TRUE(o->AddComponent<SpriteRenderer>()->SetSprite(name)) << name;
      }
      engine.Service<RenderSettings>()->SetRenderScale(0.5f);
      Hud hud;
      hud.engine = &engine;
      hud.big = std::move(big);
      system->AddOverlay(&hud);
      engine.Frame(1.0 / 60);
      f.rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
      SDL_GL_SwapWindow(window);
      system->RemoveOverlay(&hud);
      engine.RemoveSystem(system.get());
    }
    if (lines != nullptr) *lines = sink->Lines();
    return f;
  }

  std::vector<fs::path> Entries() const {
    std::vector<fs::path> out;
    if (fs::exists(cache)) {
      for (const auto& e : fs::directory_iterator(cache)) {
        if (e.path().extension() == ".rgba") out.push_back(e.path());
      }
    }
    return out;
  }

  static bool Said(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& l : lines) {
      if (l.find(what) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(GlColdStartTest, CachedPicturesDrawExactlyAsFreshOnesAndDamageIsDrawnAround) {
  const Frame fresh = Launch({});
  ASSERT_FALSE(fresh.rgba.empty());
  EXPECT_TRUE(Entries().empty());

  const Frame writing = Launch(cache);
  EXPECT_EQ(writing.rgba, fresh.rgba);
  const std::vector<fs::path> written = Entries();
  ASSERT_GE(written.size(), 5u) << "the four sprites and the button";

  std::vector<std::string> lines;
  const Frame reading = Launch(cache, nullptr, &lines);
  EXPECT_EQ(reading.rgba, fresh.rgba) << "a picture from the cache differs from a freshly drawn one";
  EXPECT_FALSE(Said(lines, "sprite cache")) << lines.front();

  // Every entry damaged: nothing wrong is drawn, the log says so, and the entries are sound again.
  for (const fs::path& e : written) fs::resize_file(e, fs::file_size(e) / 2);
  const Frame damaged = Launch(cache, nullptr, &lines);
  EXPECT_EQ(damaged.rgba, fresh.rgba);
  EXPECT_TRUE(Said(lines, "damaged"));
  const Frame repaired = Launch(cache, nullptr, &lines);
  EXPECT_EQ(repaired.rgba, fresh.rgba);
  EXPECT_FALSE(Said(lines, "damaged"));
}

TEST_F(GlColdStartTest, ReadAheadPicturesAndCachedGlyphsDrawExactlyAsFreshOnes) {
  const Frame fresh = Launch({});
  ASSERT_FALSE(fresh.rgba.empty());
  const fs::path glyphs = cache.parent_path() / (cache.filename().string() + "-glyphs");
  fs::remove_all(glyphs);
  struct Run {
    const char* what;
    bool warm;
  };
  // Writing both caches, then from them as they are read in a start, then from them on disk.
  for (const Run& run : {Run{"writing", false}, Run{"read ahead", true}, Run{"read ahead again", true},
                         Run{"read on first use", false}}) {
    SCOPED_TRACE(run.what);
    std::vector<std::string> lines;
    const Frame f = Launch(cache, nullptr, &lines, glyphs, run.warm);
    EXPECT_EQ(f.rgba, fresh.rgba);
    EXPECT_FALSE(Said(lines, "sprite cache") || Said(lines, "glyph cache")) << lines.front();
  }
  ASSERT_TRUE(fs::exists(glyphs / "first-frame"));
  ASSERT_TRUE(fs::exists(cache / "first-frame"));

  // A damaged glyph entry is drawn around, said, and written again.
  for (const auto& e : fs::directory_iterator(glyphs)) {
    if (e.path().extension() == ".glyphs") fs::resize_file(e.path(), fs::file_size(e.path()) - 1);
  }
  std::vector<std::string> lines;
  EXPECT_EQ(Launch(cache, nullptr, &lines, glyphs, true).rgba, fresh.rgba);
  EXPECT_TRUE(Said(lines, "glyph cache: ignoring the damaged entry"));
  EXPECT_EQ(Launch(cache, nullptr, &lines, glyphs, true).rgba, fresh.rgba);
  EXPECT_FALSE(Said(lines, "damaged"));
  fs::remove_all(glyphs);
}

TEST_F(GlColdStartTest, SoundEntriesAreWhatIsDrawn) {
  Launch(cache);
  // Each entry repainted green under its own name, as a cache written by this game would be.
  int repainted = 0;
  for (const fs::path& e : Entries()) {
    unsigned long long hash = 0, length = 0;
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(e.filename().c_str(), "%llx-%llx-%dx%d.rgba", &hash, &length, &w, &h), 4) << e;
    RasterCache rc(cache, nullptr);
    RasterCache::Key key{hash, length, w, h};
    RasterCache::Picture p;
    ASSERT_TRUE(rc.Load(key, p)) << e;
    for (std::size_t i = 0; i < p.pixels.size(); i += 4) {
      p.pixels[i] = 0;
      p.pixels[i + 1] = p.pixels[i + 3];  // premultiplied: green as strong as the pixel is opaque
      p.pixels[i + 2] = 0;
    }
    std::vector<std::uint8_t> whole;
    p.Whole(whole);
    rc.Store(key, p.width, p.height, whole.data());
    rc.Flush();
    ++repainted;
  }
  ASSERT_GT(repainted, 0);
  const Frame f = Launch(cache);
  // The backdrop fills the arena; drawn from the cache it is now green all over.
  EXPECT_EQ(f.At(kWidth / 2, kHeight / 2), 0x00FF00u);
}

TEST_F(GlColdStartTest, ABigPictureDrawsWholeUpToItsEdges) {
  std::string error;
  auto big = MakeSprite(
      "big", R"(<svg viewBox="0 0 100 100"><rect width="100" height="100" fill="#0000ff"/></svg>)", error);
  ASSERT_TRUE(big) << error;
  const Frame f = Launch({}, big);
  // 600 px asks for a 768 px picture: too big for the first atlas page, it gets a texture of
  // its own. Its last row and column must not fade into anything beyond them.
  for (auto [x, y] : {std::pair{100, 100}, {299, 250}, {150, 499}, {299, 499}}) {
    EXPECT_EQ(f.At(x, y), 0x0000FFu) << "at " << x << ", " << y;
  }
  EXPECT_NE(f.At(310, 510), 0x0000FFu) << "the picture is drawn beyond its rectangle";
}

}  // namespace
}  // namespace platform
