// What the GL backend leaves out to start and draw quickly must not change the picture: programs
// loaded from stored binaries (sound, damaged or refused by the driver) draw as freshly linked
// ones; programs the first frame does not use are linked after it; sprites trimmed to their
// opaque part draw exactly as whole ones on fewer pixels; post effects at zero strength are left
// out of the post program without changing what the others draw; the still bottom of the world,
// drawn once and copied, looks as drawn afresh; a world hidden under an opaque backdrop is not
// drawn at all; opaque cores that hide what lies under them from shading, and the leaner
// programs linked after the first frame, leave the picture as it was.
// Skips when there is no display (run under xvfb-run).
#include <GLES3/gl3.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/ProgramCache.h"
#include "tests/render/GlTestWindow.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Shot {
  std::vector<std::uint8_t> rgba;  // the kept frame, rows from the bottom, as GL reads them
  std::vector<GlFrameStats> frames;
  std::vector<std::string> lines;

  // The largest difference of one colour channel between two shots.
  int MaxDifference(const Shot& other) const {
    int most = 0;
    for (std::size_t i = 0; i < rgba.size() && i < other.rgba.size(); ++i) {
      if (i % 4 != 3) most = std::max(most, std::abs(rgba[i] - other.rgba[i]));
    }
    return most;
  }
  // How many pixels differ at all.
  int Differing(const Shot& other) const {
    int n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size() && i + 3 < other.rgba.size(); i += 4) {
      if (rgba[i] != other.rgba[i] || rgba[i + 1] != other.rgba[i + 1] || rgba[i + 2] != other.rgba[i + 2])
        ++n;
    }
    return n;
  }
  bool Said(const std::string& what) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(what) != std::string::npos; });
  }
};

// A sprite whose picture is mostly clear: an orange disc in the middle of a wide margin.
constexpr const char* kMarginSvg =
    R"(<svg viewBox="0 0 200 120"><circle cx="90" cy="70" r="30" fill="#ff8800"/></svg>)";

// Clear on the right and at the bottom, its shape running into the left and top edges: a
// trimmed quad may stop short only on the sides that end in a clear border.
constexpr const char* kEdgeSvg =
    R"(<svg viewBox="0 0 90 70"><rect x="0" y="0" width="50" height="38" fill="#4060ff"/></svg>)";

// Opaque all round a clear middle: what lies under the hole must stay in sight.
constexpr const char* kRingSvg =
    R"(<svg viewBox="0 0 64 64"><circle cx="32" cy="32" r="22" fill="none" stroke="#33ddff" stroke-width="14"/></svg>)";

struct Hud : RenderOverlay {
  Engine* engine = nullptr;
  std::shared_ptr<Sprite> margin;
  std::string cover;      // a picture drawn first, over the whole viewport
  bool askCover = false;  // whether the backend is told it may hide the world under it
  UIImageDraw Cover() const {
    return {.sprite = engine->resources.Load<Sprite>(cover).get(), .rect = {0, 0, kWidth, kHeight}};
  }
  bool HidesWorld(UIPainter& p) override { return !cover.empty() && askCover && p.CoversViewport(Cover()); }
  // A rectangle of one colour over the whole viewport (a dimmer behind a panel), drawn between
  // the HUD's pictures, with a smaller one under it, and its text.
  std::optional<UIImageDraw> dimmer;
  void DrawOverlay(UIPainter& p) override {
    if (!cover.empty()) p.DrawUIImage(Cover());
    p.DrawUIImage(
        {.sprite = engine->resources.Load<Sprite>("button_round").get(), .rect = {20, 20, 100, 100}});
    p.DrawUIImage({.sprite = margin.get(), .rect = {300.5f, 40.25f, 173, 97}});
    if (dimmer) {
      p.DrawUIImage({.rect = {200, 300, 160, 160}, .color = {0.2f, 0.9f, 0.4f, 0.7f}});
      p.DrawUIImage(*dimmer);
    }
    p.DrawUIText({.text = "Score: 42", .rect = {270, 880, 250, 50}, .pixelSize = 34, .bold = true});
  }
};

struct LaunchOptions {
  fs::path programCache;  // empty: no binaries kept
  bool trim = true;
  bool shareStill = true;
  bool occlude = true;
  std::optional<UIImageDraw> dimmer;
  float renderScale = 0.5f;
  int frames = 1;
  int keep = 0;  // the frame whose pixels are kept
  // The volume's effects; called before the first frame.
  std::function<void(VolumeProfile&)> look = [](VolumeProfile& p) {
    p.Add<Bloom>()->intensity.Override(1.0f);
  };
  // Called before each frame after the first (1 = the second frame).
  std::function<void(Engine&, int)> before;
  std::string cover;  // see Hud
  bool askCover = false;
  // Called once the arena's art is placed, before the first frame.
  std::function<void(Engine&)> setup;
};

class GlLeanFrameTest : public GlTestWindow {
 protected:
  GlLeanFrameTest() : GlTestWindow("lean frame test", "gl-lean-frame", kWidth, kHeight) {}

  // One launch on a fresh backend: the arena's art (rotated, flipped, scaled, at fractional
  // places), a mostly clear sprite, a masked one, the UI, under the volume of `o.look`.
  Shot Launch(const LaunchOptions& o) {
    Shot shot;
    auto sink = std::make_shared<MemoryLogSink>();
    {
      Engine engine;
      engine.log.AddSink(sink);
      engine.resources.SetRoot(SPARKBOT_ASSET_DIR);
      auto screen = std::make_shared<HeadlessScreen>();
      screen->width = kWidth;
      screen->height = kHeight;
      engine.SetScreen(screen);
      auto backend = CreateGlBackend(window, kWidth, kHeight, &engine.log, &engine.resources, o.programCache);
      EXPECT_TRUE(backend);
      if (!backend) return shot;
      GlRenderBackend* gl = backend.get();
      gl->SetSpriteTrimming(o.trim);
      gl->SetStillSharing(o.shareStill);
      gl->SetOcclusion(o.occlude);
      auto system = RenderSystem::Install(engine, std::move(backend));
      GameObject* camObj = engine.CreateObject("Main Camera");
      camObj->tag = "MainCamera";
      camObj->AddComponent<Camera>()->orthographicSize = 10;
      struct Placed {
        const char* sprite;
        Vec2 at;
        float rotation;
        Vec2 scale;
      };
      for (const Placed& p :
           {Placed{"bg_backdrop", {0, 0}, 0, {1, 1}}, Placed{"bg_scenery1", {0.13f, -0.37f}, 0, {1, 1}},
            Placed{"robot", {0.5f, -8.45f}, 0, {1, 1}}, Placed{"battery", {-3.21f, 6.07f}, 17, {1.3f, 1.3f}},
            Placed{"meteor", {2.04f, 3.33f}, -40, {-0.8f, 1.1f}}}) {
        GameObject* obj = engine.CreateObject(p.sprite);
        obj->transform.localPosition = p.at;
        obj->transform.localRotation = p.rotation;
        obj->transform.localScale = p.scale;
        EXPECT_TRUE(obj->AddComponent<SpriteRenderer>()->SetSprite(p.sprite)) << p.sprite;
      }
      std::string error;
      auto margin = MakeSprite("margin", kMarginSvg, error);
      EXPECT_TRUE(margin) << error;
      GameObject* m = engine.CreateObject("margin");
      m->transform.localPosition = {-1.37f, -2.71f};
      m->transform.localScale = {2.2f, 2.2f};
      auto* mr = m->AddComponent<SpriteRenderer>();
      mr->sprite = margin;
      mr->sortingOrder = 5;
      mr->flipX = true;
      if (o.setup) o.setup(engine);
      auto* vo = engine.CreateObject("Global Volume")->AddComponent<PostProcessVolume>();
      o.look(*vo->profile);
      engine.Service<RenderSettings>()->SetRenderScale(o.renderScale);
      Hud hud;
      hud.engine = &engine;
      hud.margin = margin;
      hud.cover = o.cover;
      hud.askCover = o.askCover;
      hud.dimmer = o.dimmer;
      system->AddOverlay(&hud);
      for (int f = 0; f < o.frames; ++f) {
        if (f > 0 && o.before) o.before(engine, f);
        engine.Frame(1.0 / 60);
        shot.frames.push_back(gl->LastFrameStats());
        if (f == o.keep) {
          shot.rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
          glBindFramebuffer(GL_FRAMEBUFFER, 0);
          glPixelStorei(GL_PACK_ALIGNMENT, 4);
          glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
        }
        SDL_GL_SwapWindow(window);
      }
      system->RemoveOverlay(&hud);
      engine.RemoveSystem(system.get());
    }
    shot.lines = sink->Lines();
    return shot;
  }

  std::vector<fs::path> Entries() const {
    std::vector<fs::path> out;
    if (fs::exists(cache)) {
      for (const auto& e : fs::directory_iterator(cache)) out.push_back(e.path());
    }
    return out;
  }
};

TEST_F(GlLeanFrameTest, StoredProgramsDrawAsFreshOnesAndDamageOrRefusalIsLinkedAround) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) GTEST_SKIP() << "this driver keeps no program binaries";
  const Shot fresh = Launch({});
  ASSERT_FALSE(fresh.rgba.empty());
  ASSERT_EQ(fresh.frames.size(), 1u);
  EXPECT_GT(fresh.frames[0].programsLinked, 0) << "the first frame links the bloom and post programs";

  const LaunchOptions cached{.programCache = cache};
  const Shot writing = Launch(cached);
  EXPECT_EQ(writing.rgba, fresh.rgba);
  EXPECT_EQ(writing.frames[0].programsFromCache, 0);
  const std::vector<fs::path> written = Entries();
  // The sprite program and what the first frame linked (bloom's two steps and the post pass).
  ASSERT_GE(written.size(), 4u);

  const Shot reading = Launch(cached);
  EXPECT_EQ(reading.rgba, fresh.rgba) << "a program from a stored binary draws differently";
  EXPECT_EQ(reading.frames[0].programsFromCache, reading.frames[0].programsLinked);
  EXPECT_FALSE(reading.Said("program cache")) << reading.lines.front();

  struct Spoil {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    const char* said;
  };
  const Spoil spoils[] = {
      {"cut short", [](const fs::path& e) { fs::resize_file(e, fs::file_size(e) / 2); }, "damaged"},
      {"bytes the driver cannot take, under a sound header",
       [this](const fs::path& e) {
         unsigned long long hash = 0, length = 0;
         ASSERT_EQ(std::sscanf(e.filename().c_str(), "%llx-%llx.program", &hash, &length), 2) << e;
         ProgramCache pc(cache, nullptr);
         const std::vector<std::uint8_t> junk(300, 0x5A);
         pc.Store({hash, length}, 0x8741, junk.data(), junk.size());
         pc.Flush();
       },
       "refused"},
  };
  for (const Spoil& s : spoils) {
    SCOPED_TRACE(s.what);
    for (const fs::path& e : Entries()) s.spoil(e);
    const Shot spoiled = Launch(cached);
    EXPECT_EQ(spoiled.rgba, fresh.rgba);
    EXPECT_TRUE(spoiled.Said(s.said));
    EXPECT_EQ(spoiled.frames[0].programsFromCache, 0);
    // Linked again from source and stored anew: the next start loads them.
    const Shot repaired = Launch(cached);
    EXPECT_EQ(repaired.rgba, fresh.rgba);
    EXPECT_FALSE(repaired.Said("program cache"));
    EXPECT_EQ(repaired.frames[0].programsFromCache, repaired.frames[0].programsLinked);
  }
}

TEST_F(GlLeanFrameTest, ProgramsTheFirstFrameDoesNotUseAreLinkedAfterItOneAFrame) {
  constexpr int kMaskFrame = 12;
  LaunchOptions o{.frames = kMaskFrame + 3};
  // Later frames bring what the first did not draw: a mask, and the slow motion's look.
  o.before = [](Engine& engine, int frame) {
    if (frame != kMaskFrame) return;
    GameObject* masker = engine.CreateObject("mask");
    std::string error;
    masker->AddComponent<SpriteMask>()->sprite = engine.resources.Load<Sprite>("robot");
    auto* r = engine.Find("battery")->GetComponent<SpriteRenderer>();
    r->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    auto* volume = engine.Find("Global Volume")->GetComponent<PostProcessVolume>();
    volume->profile->Add<ChromaticAberration>()->intensity.Override(0.6f);
    volume->profile->Add<LensDistortion>()->intensity.Override(-0.3f);
    volume->profile->Add<Vignette>()->intensity.Override(0.4f);
  };
  const Shot s = Launch(o);
  ASSERT_EQ(s.frames.size(), static_cast<std::size_t>(kMaskFrame + 3));
  // Bloom's threshold and blur, and the post pass for bloom alone.
  EXPECT_EQ(s.frames[0].programsLinked, 3);
  int later = 0;
  for (int f = 1; f < kMaskFrame; ++f) {
    EXPECT_LE(s.frames[f].programsLinked, 1) << "frame " << f << " linked more than one";
    later += s.frames[f].programsLinked;
  }
  EXPECT_GE(later, 2) << "the mask and the slow motion's post program";
  EXPECT_EQ(s.frames[kMaskFrame].programsLinked, 0) << "the mask or the slow motion waited for a link";
  EXPECT_EQ(s.frames[kMaskFrame].postEffects, 1u | 2u | 4u | 16u);
}

// The main menu's backdrop covers the whole viewport: the world and its post pass under it are
// not drawn, and the picture is the one drawn over them.
TEST_F(GlLeanFrameTest, AnOpaqueBackdropOverTheViewportHidesTheWorldForTheSamePicture) {
  const Shot drawn = Launch({.frames = 2, .keep = 1, .cover = "bg_backdrop", .askCover = false});
  const Shot hidden = Launch({.frames = 2, .keep = 1, .cover = "bg_backdrop", .askCover = true});
  ASSERT_FALSE(drawn.rgba.empty());
  EXPECT_EQ(hidden.rgba, drawn.rgba);
  for (int f = 0; f < 2; ++f) {
    EXPECT_TRUE(drawn.frames[f].postPass);
    EXPECT_GT(drawn.frames[f].spritesDrawn, 0);
    EXPECT_FALSE(hidden.frames[f].postPass) << "frame " << f;
    EXPECT_EQ(hidden.frames[f].spritesDrawn, 0) << "frame " << f;
  }
}

TEST_F(GlLeanFrameTest, OnlyAnOpaqueImageOverAllOfTheViewportCoversIt) {
  Engine engine;
  engine.resources.SetRoot(SPARKBOT_ASSET_DIR);
  auto made = CreateGlBackend(window, kWidth, kHeight, &engine.log, &engine.resources);
  ASSERT_TRUE(made);
  GlRenderBackend* backend = made.get();
  auto system = RenderSystem::Install(engine, std::move(made));  // with the sprite loaders
  std::string error;
  auto margin = MakeSprite("margin", kMarginSvg, error);
  ASSERT_TRUE(margin) << error;
  const Sprite* backdrop = engine.resources.Load<Sprite>("bg_backdrop").get();
  ASSERT_NE(backdrop, nullptr);
  const Rect all{0, 0, kWidth, kHeight};
  struct Case {
    const char* what;
    UIImageDraw image;
    bool covers;
  };
  const Case cases[] = {
      {"the backdrop over all of it", {.sprite = backdrop, .rect = all}, true},
      {"the backdrop over it and beyond",
       {.sprite = backdrop, .rect = {-20, -30, kWidth + 50, kHeight + 60}},
       true},
      {"a solid colour over all of it", {.rect = all, .color = {0.2f, 0.3f, 0.4f, 1}}, true},
      {"a pixel short at the top", {.sprite = backdrop, .rect = {0, 0, kWidth, kHeight - 1}}, false},
      {"a pixel off to the right", {.sprite = backdrop, .rect = {1, 0, kWidth, kHeight}}, false},
      {"translucent", {.sprite = backdrop, .rect = all, .color = {1, 1, 1, 0.9f}}, false},
      {"a translucent colour", {.rect = all, .color = {1, 1, 1, 0.5f}}, false},
      {"a picture with clear parts", {.sprite = margin.get(), .rect = all}, false},
      {"sliced", {.sprite = backdrop, .rect = all, .sliced = true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(backend->CoversViewport(c.image), c.covers) << c.what;
  engine.RemoveSystem(system.get());
}

TEST_F(GlLeanFrameTest, TrimmedSpritesDrawExactlyAsWholeOnesOnFewerPixels) {
  // Over the others, turned and magnified: its edges cross many pixels.
  auto edge = [](Engine& engine) {
    std::string error;
    auto sprite = MakeSprite("edge", kEdgeSvg, error);
    ASSERT_TRUE(sprite) << error;
    for (int i = 0; i < 3; ++i) {
      GameObject* o = engine.CreateObject("edge");
      o->transform.localPosition = {-2.9f + 2.7f * static_cast<float>(i),
                                    1.3f - 1.9f * static_cast<float>(i)};
      o->transform.localRotation = 23.0f - 31.0f * static_cast<float>(i);
      o->transform.localScale = {i == 1 ? -3.1f : 2.4f, 2.4f + 0.7f * static_cast<float>(i)};
      auto* r = o->AddComponent<SpriteRenderer>();
      r->sprite = sprite;
      r->sortingOrder = 6;
    }
  };
  for (float scale : {0.5f, 1.0f}) {
    SCOPED_TRACE("render scale " + std::to_string(scale));
    const Shot whole = Launch({.trim = false, .renderScale = scale, .setup = edge});
    const Shot trimmed = Launch({.trim = true, .renderScale = scale, .setup = edge});
    ASSERT_FALSE(whole.rgba.empty());
    // The trimmed quad's texture coordinates are the whole quad's up to float rounding, which
    // may round a filtered channel the other way.
    EXPECT_LE(trimmed.MaxDifference(whole), 1);
    EXPECT_LT(trimmed.Differing(whole), kWidth * kHeight / 1000);
    EXPECT_EQ(trimmed.frames[0].spritesDrawn, whole.frames[0].spritesDrawn);
    // The scenery and the clear-margined sprite cover far less once trimmed.
    EXPECT_LT(trimmed.frames[0].worldPixels, 0.9 * whole.frames[0].worldPixels);
  }
}

TEST_F(GlLeanFrameTest, TheStillBottomOfTheWorldIsCopiedAndLooksAsDrawnAfresh) {
  // In drawing order: backdrop, scenery, robot (all still), battery, meteor, the margined sprite.
  // The battery moves every frame but the fourth, the meteor turns from the fifth on, and the
  // backdrop changes colour at the ninth. A still bottom that keeps matching is kept as it is,
  // even when the sprite above it happens to stand still for a frame.
  LaunchOptions o{.frames = 12};
  o.before = [](Engine& engine, int frame) {
    GameObject* battery = engine.Find("battery");
    if (frame != 4) battery->transform.localPosition.x += 0.05f;
    if (frame >= 5) engine.Find("meteor")->transform.localRotation += 3.0f;
    if (frame == 9)
      engine.Find("bg_backdrop")->GetComponent<SpriteRenderer>()->color = {0.8f, 0.9f, 1.0f, 1.0f};
  };
  for (int keep : {0, 2, 4, 5, 9, 11}) {
    SCOPED_TRACE("frame " + std::to_string(keep));
    o.keep = keep;
    o.shareStill = false;
    const Shot fresh = Launch(o);
    o.shareStill = true;
    const Shot shared = Launch(o);
    ASSERT_FALSE(fresh.rgba.empty());
    EXPECT_EQ(shared.rgba, fresh.rgba);
    if (keep == 11) {
      const int expected[] = {0, 3, 3, 3, 3, 3, 3, 3, 3, 0, 3, 3};
      for (int f = 0; f < 12; ++f) EXPECT_EQ(shared.frames[f].spritesStill, expected[f]) << "frame " << f;
    }
  }
}

TEST_F(GlLeanFrameTest, AMaskNoSpriteIsDrawnInsideOrOutsideOfIsNotDrawn) {
  const Shot none = Launch({});
  ASSERT_FALSE(none.rgba.empty());
  auto mask = [](Engine& engine) {
    GameObject* masker = engine.CreateObject("mask");
    masker->transform.localPosition = {0.5f, -8.45f};
    masker->AddComponent<SpriteMask>()->sprite = engine.resources.Load<Sprite>("robot");
  };
  // Over the robot, shown only inside the mask: a glow in its shape.
  auto glow = [](Engine& engine, SpriteMaskInteraction m) {
    GameObject* g = engine.CreateObject("glow");
    g->transform.localPosition = {0.5f, -8.45f};
    auto* r = g->AddComponent<SpriteRenderer>();
    EXPECT_TRUE(r->SetSprite("battery"));
    r->sortingOrder = 20;
    r->maskInteraction = m;
  };

  const Shot unread = Launch({.setup = mask});
  EXPECT_EQ(unread.frames[0].drawCalls, none.frames[0].drawCalls);
  EXPECT_EQ(unread.Differing(none), 0);

  // Read by a sprite, the mask is drawn and shapes it; without the mask the same sprite shows
  // nowhere.
  const Shot read = Launch({.setup = [&](Engine& e) {
    mask(e);
    glow(e, SpriteMaskInteraction::VisibleInsideMask);
  }});
  const Shot hidden =
      Launch({.setup = [&](Engine& e) { glow(e, SpriteMaskInteraction::VisibleInsideMask); }});
  EXPECT_EQ(hidden.Differing(none), 0);
  EXPECT_GT(read.Differing(none), 0);
  EXPECT_EQ(read.frames[0].drawCalls, hidden.frames[0].drawCalls + 1) << "the mask";
}

TEST_F(GlLeanFrameTest, PostEffectsAtZeroAreLeftOutAndTheRestDrawsTheSame) {
  const Shot bloomOnly = Launch({});
  ASSERT_FALSE(bloomOnly.rgba.empty());
  EXPECT_EQ(bloomOnly.frames[0].postEffects, 1u);

  // Each effect at a strength too faint to see: it joins the program, and the picture stays.
  struct Faint {
    const char* what;
    std::function<void(VolumeProfile&)> add;
    unsigned bit;
  };
  const Faint faint[] = {
      {"aberration", [](VolumeProfile& p) { p.Add<ChromaticAberration>()->intensity.Override(0.1002f); }, 2},
      {"distortion", [](VolumeProfile& p) { p.Add<LensDistortion>()->intensity.Override(-0.00005f); }, 4},
      {"exposure", [](VolumeProfile& p) { p.Add<ColorAdjustments>()->postExposure.Override(0.001f); }, 8},
      {"hue", [](VolumeProfile& p) { p.Add<ColorAdjustments>()->hueShift.Override(0.05f); }, 8},
      {"vignette", [](VolumeProfile& p) { p.Add<Vignette>()->intensity.Override(0.001f); }, 16},
  };
  for (const Faint& f : faint) {
    SCOPED_TRACE(f.what);
    const Shot s = Launch({.look = [&](VolumeProfile& p) {
      p.Add<Bloom>()->intensity.Override(1.0f);
      f.add(p);
    }});
    EXPECT_EQ(s.frames[0].postEffects, 1u | f.bit);
    EXPECT_LE(s.MaxDifference(bloomOnly), 3);
  }

  // Without bloom there is no bloom pass: the post pass alone, one full-screen draw.
  const Shot noBloom =
      Launch({.look = [](VolumeProfile& p) { p.Add<Vignette>()->intensity.Override(0.5f); }});
  const Shot withBloom = Launch({.look = [](VolumeProfile& p) {
    p.Add<Vignette>()->intensity.Override(0.5f);
    p.Add<Bloom>()->intensity.Override(1.0f);
  }});
  EXPECT_EQ(noBloom.frames[0].postEffects, 16u);
  EXPECT_EQ(withBloom.frames[0].drawCalls - noBloom.frames[0].drawCalls, 3) << "threshold and two blurs";
}

// A heap of falling things over the arena, many times over the world: batteries and meteors
// (whose glow and rim are translucent around an opaque body), rings (opaque round a hole),
// turned, flipped and scaled, with a translucent one and a masked one on top.
void Heap(Engine& engine) {
  std::string error;
  auto ring = MakeSprite("ring", kRingSvg, error);
  ASSERT_TRUE(ring) << error;
  for (int i = 0; i < 240; ++i) {
    const char* kind = i % 3 == 0 ? "battery" : i % 3 == 1 ? "meteor" : nullptr;
    GameObject* o = engine.CreateObject(kind != nullptr ? kind : "ring");
    o->transform.localPosition = {-4.5f + 0.61f * static_cast<float>(i % 16), -6.3f + 0.83f * (i / 16.0f)};
    o->transform.localRotation = static_cast<float>((i * 37) % 90) - 45.0f;
    const float size = 1.4f + 0.3f * static_cast<float>(i % 4);
    o->transform.localScale = {i % 5 == 0 ? -size : size, size};
    auto* r = o->AddComponent<SpriteRenderer>();
    if (kind != nullptr) {
      EXPECT_TRUE(r->SetSprite(kind));
    } else {
      r->sprite = ring;
    }
    r->sortingOrder = 3;
    if (i == 200) r->color = {1.0f, 1.0f, 1.0f, 0.6f};
    if (i == 201) r->color = {0.4f, 0.8f, 1.0f, 1.0f};
    if (i == 202) r->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
  }
  engine.CreateObject("mask")->AddComponent<SpriteMask>()->sprite = engine.resources.Load<Sprite>("robot");
}

TEST_F(GlLeanFrameTest, OpaqueCoresHideWhatTheyCoverAndThePictureStaysTheSame) {
  // The occlusion pass is linked after the first frame; the still bottom is copied from the
  // second on, by a draw behind the heap under the occlusion pass.
  for (bool still : {true, false}) {
    SCOPED_TRACE(still ? "still bottom copied" : "every sprite drawn");
    LaunchOptions o{.shareStill = still, .frames = 8, .keep = 7, .setup = Heap};
    o.before = [](Engine& engine, int) { engine.Find("meteor")->transform.localRotation += 2.0f; };
    const Shot hidden = Launch(o);
    o.occlude = false;
    const Shot whole = Launch(o);
    ASSERT_FALSE(whole.rgba.empty());
    EXPECT_EQ(hidden.Differing(whole), 0);
    EXPECT_GT(hidden.frames[7].spritesOccluding, 150);
    EXPECT_EQ(whole.frames[7].spritesOccluding, 0);
    EXPECT_EQ(hidden.frames[7].spritesStill, whole.frames[7].spritesStill);
    EXPECT_EQ(hidden.frames[0].spritesOccluding, 0) << "the first frame waited for a link";
  }
  // A world covered about once has nothing to gain from the pass.
  const Shot plain = Launch({.frames = 4, .keep = 3});
  EXPECT_EQ(plain.frames[3].spritesOccluding, 0);
}

TEST_F(GlLeanFrameTest, LeanerProgramsLinkedAfterTheFirstFrameDrawTheSame) {
  // The first frame draws with the programs it has; the later ones draw white sprites with the
  // texture alone, a large rectangle of one colour without it and, for the bloom alone, the
  // bloom over a copy of the world.
  const UIImageDraw dimmer{.rect = {0, 0, kWidth, kHeight}, .color = {0.03f, 0.02f, 0.09f, 0.85f}};
  struct Case {
    const char* what;
    std::function<void(VolumeProfile&)> look;
    int most;  // the bloom added in the blend may round a channel the other way
    bool overCopy;
  };
  const Case cases[] = {
      {"vignette", [](VolumeProfile& p) { p.Add<Vignette>()->intensity.Override(0.5f); }, 0, false},
      {"bloom alone", [](VolumeProfile& p) { p.Add<Bloom>()->intensity.Override(1.0f); }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchOptions o{.dimmer = dimmer, .frames = 8, .look = c.look};
    o.keep = 0;
    const Shot first = Launch(o);
    o.keep = 7;
    const Shot later = Launch(o);
    ASSERT_FALSE(first.rgba.empty());
    EXPECT_LE(later.MaxDifference(first), c.most);
    EXPECT_FALSE(first.frames[0].bloomOverCopy);
    EXPECT_EQ(later.frames[7].bloomOverCopy, c.overCopy);
  }
}

}  // namespace
}  // namespace platform
