// The GL ES backend in a real window: where sprites land, sorting, masks, the post pass, UI
// text and images, render scale and screenshots, checked on the pixels of the saved PNG.
// Skips when there is no display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/GlBackend.h"

namespace platform {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

struct Rgb {
  int r, g, b;
};

class GlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    PrepareGlAttributes();
    window = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                              kHeight, SDL_WINDOW_OPENGL);
    if (window == nullptr) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) GTEST_SKIP() << "no GL ES 3 context: " << SDL_GetError();
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);

    log = std::make_shared<MemoryLogSink>();
    engine = std::make_unique<Engine>();
    engine->log.AddSink(log);
    engine->resources.SetRoot(RENDER_TEST_DATA);
    engine->resources.SetLog(&engine->log);
    auto screen = std::make_shared<HeadlessScreen>();
    screen->width = drawableW;
    screen->height = drawableH;
    engine->SetScreen(screen);
    auto backend = CreateGlBackend(window, drawableW, drawableH, &engine->log, &engine->resources);
    ASSERT_TRUE(backend) << "backend refused the context; log: "
                         << (log->Lines().empty() ? "" : log->Lines().back());
    gl = backend.get();
    system = RenderSystem::Install(*engine, std::move(backend));

    GameObject* camObj = engine->CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = 5;
    camera->backgroundColor = {0, 0, 0, 1};
  }

  void TearDown() override {
    system.reset();
    engine.reset();
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  SpriteRenderer* Place(const std::string& sprite, Vec2 at, int order = 0, float scale = 1.0f) {
    GameObject* o = engine->CreateObject(sprite);
    o->transform.localPosition = at;
    o->transform.localScale = {scale, scale};
    auto* r = o->AddComponent<SpriteRenderer>();
    EXPECT_TRUE(r->SetSprite(sprite));
    r->sortingOrder = order;
    return r;
  }

  // Draws one frame and keeps it as a PNG; pixels are then read back from the file.
  void Shoot(const std::string& name) {
    engine->Frame(1.0 / 60.0);
    path = std::filesystem::path(::testing::TempDir()) / (name + ".png");
    ASSERT_TRUE(gl->SaveScreenshot(path));
    SDL_GL_SwapWindow(window);
    if (shot != nullptr) SDL_FreeSurface(shot);
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
  }

  // The colour at a world point, as the camera projects it.
  Rgb At(Vec2 world) const {
    Vec2 s = camera->WorldToScreenPoint(world);
    return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // x, y in pixels from the bottom left.
  Rgb Pixel(int x, int y) const {
    int row = shot->h - 1 - y;
    const auto* p = static_cast<const std::uint8_t*>(shot->pixels) + row * shot->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int drawableW = 0, drawableH = 0;
  std::shared_ptr<MemoryLogSink> log;
  std::unique_ptr<Engine> engine;
  GlRenderBackend* gl = nullptr;
  std::shared_ptr<RenderSystem> system;
  Camera* camera = nullptr;
  std::filesystem::path path;
  SDL_Surface* shot = nullptr;

 public:
  ~GlWindowTest() override {
    if (shot != nullptr) SDL_FreeSurface(shot);
  }
};

MATCHER_P3(IsColour, r, g, b, "") {
  *result_listener << "is (" << arg.r << ", " << arg.g << ", " << arg.b << ")";
  return std::abs(arg.r - r) < 40 && std::abs(arg.g - g) < 40 && std::abs(arg.b - b) < 40;
}

TEST_F(GlWindowTest, SpritesLandWhereTheCameraProjectsThemInSortingOrder) {
  camera->transform().localPosition = {1, 1};  // the camera is not at the origin
  Place("blue_square", {0, 0}, 1);
  Place("red_square", {0.5f, 0}, 0);  // overlaps the blue one but sorts below it
  Place("corner_marker", {-1, 2});
  Shoot("sorting");
  ASSERT_EQ(shot->w, drawableW);
  EXPECT_THAT(At({-0.3f, 0}), IsColour(0, 0, 255));
  EXPECT_THAT(At({0.3f, 0}), IsColour(0, 0, 255));  // blue on top where they overlap
  EXPECT_THAT(At({0.8f, 0}), IsColour(255, 0, 0));  // red beside it
  EXPECT_THAT(At({3, 3}), IsColour(0, 0, 0));       // the camera's background
  // The marker's red quarter is its top left: the picture is upright, not mirrored.
  EXPECT_THAT(At({-1.25f, 2.25f}), IsColour(255, 0, 0));
  EXPECT_THAT(At({-0.75f, 1.75f}), IsColour(0, 255, 0));
  EXPECT_EQ(gl->LastFrameStats().spritesDrawn, 3);
  EXPECT_LE(gl->LastFrameStats().drawCalls, 2);  // one atlas page: one batch (plus the blit-free UI)
}

TEST_F(GlWindowTest, FlipMirrorsAroundThePivot) {
  SpriteRenderer* r = Place("corner_marker", {0, 0});
  r->flipX = true;
  r->flipY = true;
  Shoot("flip");
  EXPECT_THAT(At({0.25f, -0.25f}), IsColour(255, 0, 0));  // top left went to bottom right
  EXPECT_THAT(At({-0.25f, 0.25f}), IsColour(0, 255, 0));
}

TEST_F(GlWindowTest, MaskedSpritesShowOnlyInsideOrOutsideTheMask) {
  GameObject* masker = engine->CreateObject("mask");
  masker->AddComponent<SpriteMask>()->sprite = engine->resources.Load<Sprite>("left_half");
  masker->transform.localScale = {2, 2};  // covers x -1..0, y -1..1
  SpriteRenderer* inside = Place("red_square", {0, 0}, 0, 2.0f);
  inside->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  SpriteRenderer* outside = Place("blue_square", {0, 3}, 0, 2.0f);
  outside->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
  GameObject* upper = engine->CreateObject("upper mask");
  upper->transform.localPosition = {0, 3};
  upper->transform.localScale = {2, 2};
  upper->AddComponent<SpriteMask>()->sprite = engine->resources.Load<Sprite>("left_half");
  Shoot("mask");
  EXPECT_THAT(At({-0.5f, 0}), IsColour(255, 0, 0));
  EXPECT_THAT(At({0.5f, 0}), IsColour(0, 0, 0));
  EXPECT_THAT(At({-0.5f, 3}), IsColour(0, 0, 0));
  EXPECT_THAT(At({0.5f, 3}), IsColour(0, 0, 255));
}

TEST_F(GlWindowTest, PostPassFollowsTheVolumeAndSkipsWhenItIsOff) {
  Place("white_square", {0, 0}, 0, 20.0f);  // white everywhere
  GameObject* vo = engine->CreateObject("Global Volume");
  auto* volume = vo->AddComponent<PostProcessVolume>();
  Vignette* vignette = volume->profile->Add<Vignette>();
  vignette->intensity.Override(1.0f);
  Shoot("vignette");
  EXPECT_TRUE(gl->LastFrameStats().postPass);
  Rgb corner = Pixel(2, 2);
  Rgb centre = Pixel(drawableW / 2, drawableH / 2);
  EXPECT_LT(corner.r, 80);
  EXPECT_GT(centre.r, 230);

  volume->SetEnabled(false);
  Shoot("vignette-off");
  EXPECT_FALSE(gl->LastFrameStats().postPass);
  EXPECT_GT(Pixel(2, 2).r, 230);

  // A third of a turn of hue takes red to green, and the other way to blue; half a turn makes it
  // cyan, and the value wraps, so 540 degrees is half a turn. With the world target smaller than
  // the window (render scale 0.1) the effects are worked out at its size and scaled up, to the
  // same colours.
  volume->SetEnabled(true);
  vignette->intensity.Override(0.0f);
  engine->Remove(engine->Find("white_square"));
  engine->Frame(0.01);
  Place("red_square", {0, 0}, 0, 20.0f);
  ColorAdjustments* grade = volume->profile->Add<ColorAdjustments>();
  struct Case {
    float degrees, renderScale;
    int r, g, b;
  };
  const Case cases[] = {{120, 1, 0, 255, 0},
                        {-120, 1, 0, 0, 255},
                        {540, 1, 0, 170, 170},
                        {120, 0.1f, 0, 255, 0},
                        {540, 0.1f, 0, 170, 170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees at render scale " << c.renderScale);
    engine->Service<RenderSettings>()->SetRenderScale(c.renderScale);
    grade->hueShift.Override(c.degrees);
    Shoot("hue");
    EXPECT_EQ(gl->LastFrameStats().postAtWorldSize, c.renderScale < 1);
    EXPECT_THAT(Pixel(drawableW / 2, drawableH / 2), IsColour(c.r, c.g, c.b));
  }
}

// White squares in the middle and at the left edge, on black: the colour fringe splits red
// from blue only toward the edge, by under a pixel at normal speed and by several at the
// slow-motion floor, and never over the middle of the picture.
TEST_F(GlWindowTest, ColourFringeStaysOutOfTheMiddleAndGrowsInSlowMotion) {
  Place("white_square", {0, 0});
  Place("white_square", {-2.2f, 0});  // its left side 5 pixels in from the window's
  GameObject* vo = engine->CreateObject("Global Volume");
  ChromaticAberration* ca = vo->AddComponent<PostProcessVolume>()->profile->Add<ChromaticAberration>();
  // Columns of the middle row whose red and blue differ plainly, left of x and from x on.
  auto split = [&](int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) {
      Rgb p = Pixel(x, drawableH / 2);
      n += std::abs(p.r - p.b) > 40 ? 1 : 0;
    }
    return n;
  };
  const int middle = drawableW / 2;
  struct Case {
    float intensity;
    int minEdge, maxEdge;
  };
  const Case cases[] = {{0.2f, 0, 2}, {0.55f, 3, 8}, {1.0f, 4, 12}};
  for (const Case& c : cases) {
    ca->intensity.Override(c.intensity);
    Shoot("fringe");
    EXPECT_TRUE(gl->LastFrameStats().postPass);
    EXPECT_EQ(split(middle - 40, middle + 40), 0) << c.intensity;
    EXPECT_GE(split(0, 70), c.minEdge) << c.intensity;
    EXPECT_LE(split(0, 70), c.maxEdge) << c.intensity;
  }
}

TEST_F(GlWindowTest, WorldDrawnAtRenderScaleStillFillsTheWindow) {
  // 0.1 of the reference is 108 x 192, well below this window: the world is stretched up.
  engine->Service<RenderSettings>()->SetRenderScale(0.1f);
  Place("blue_square", {0, 0}, 0, 2.0f);
  Shoot("scale");
  EXPECT_EQ(shot->w, drawableW);
  EXPECT_THAT(At({0, 0}), IsColour(0, 0, 255));
  EXPECT_THAT(At({0.8f, 0.8f}), IsColour(0, 0, 255));
  EXPECT_THAT(At({1.3f, 1.3f}), IsColour(0, 0, 0));
}

struct Hud : RenderOverlay {
  const Sprite* panel = nullptr;
  void DrawOverlay(UIPainter& p) override {
    p.DrawUIImage({.sprite = nullptr, .rect = {0, 0, 100, 50}, .color = {1, 1, 0, 1}});
    p.DrawUIImage({.sprite = panel, .rect = {150, 0, 100, 50}, .color = {0, 1, 0, 1}});
    p.DrawUIText({.text = "Health: 3",
                  .rect = {0, 400, 270, 80},
                  .pixelSize = 40,
                  .color = {1, 1, 1, 1},
                  .align = TextAlign::Center,
                  .bold = true});
  }
};

TEST_F(GlWindowTest, UiDrawsOverTheWorldAtFullResolution) {
  engine->Service<RenderSettings>()->SetRenderScale(0.1f);
  Place("red_square", {0, 0}, 0, 20.0f);
  Hud hud;
  auto panel = engine->resources.Load<Sprite>("white_square");
  hud.panel = panel.get();
  system->AddOverlay(&hud);
  Shoot("ui");
  system->RemoveOverlay(&hud);
  EXPECT_THAT(Pixel(50, 25), IsColour(255, 255, 0));
  EXPECT_THAT(Pixel(200, 25), IsColour(0, 255, 0));  // white picture tinted green
  EXPECT_THAT(Pixel(120, 25), IsColour(255, 0, 0));  // the world between them
  // The text: some white pixels in its band, none of it outside.
  int white = 0;
  for (int y = 400; y < 480; ++y) {
    for (int x = 0; x < 270; ++x) {
      Rgb p = Pixel(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
    }
  }
  EXPECT_GT(white, 200);
  Vec2 size = gl->MeasureText("Health: 3", 40, true);
  EXPECT_GT(size.x, 120.0f);
  EXPECT_LT(size.x, 270.0f);
}

TEST_F(GlWindowTest, BrokenPicturesAndBadPathsAreLoggedNotFatal) {
  std::string error;
  auto bad = MakeSprite("scribble", "<svg viewBox=\"0 0 10 10\"><path d=\"M 0 0 L", error);
  ASSERT_TRUE(bad);
  GameObject* o = engine->CreateObject("bad");
  o->AddComponent<SpriteRenderer>()->sprite = bad;
  Place("red_square", {0, 0});
  Shoot("broken");
  EXPECT_THAT(At({0, 0}), IsColour(255, 0, 0));
  EXPECT_FALSE(gl->SaveScreenshot("/nonexistent-dir/shot.png"));
  EXPECT_TRUE(log->Contains("screenshot: cannot write"));
}

struct ArenaHud : RenderOverlay {
  Engine* engine = nullptr;
  void DrawOverlay(UIPainter& p) override {
    auto sprite = [&](const char* name) { return engine->resources.Load<Sprite>(name).get(); };
    // Sizes from the 1080 × 1920 reference canvas, halved for this window.
    for (int i = 0; i < 5; ++i) {
      p.DrawUIImage({.sprite = sprite(i < 2   ? "heart_full"
                                      : i < 3 ? "heart_empty"
                                              : "heart_full"),
                     .rect = {20.0f + i * 52.0f, 880, 48, 48},
                     .color = i < 3 ? Color::White() : Color::Clear()});
    }
    p.DrawUIText({.text = "Score: 42",
                  .rect = {270, 880, 250, 50},
                  .pixelSize = 34,
                  .align = TextAlign::Right,
                  .bold = true});
    p.DrawUIText(
        {.text = "Wipes: 3", .rect = {270, 840, 250, 40}, .pixelSize = 24, .align = TextAlign::Right});
    p.DrawUIImage({.sprite = sprite("button_round"), .rect = {20, 20, 100, 100}});
    p.DrawUIImage({.sprite = sprite("icon_jump"), .rect = {40, 42, 60, 60}});
    p.DrawUIImage({.sprite = sprite("button_round"), .rect = {420, 20, 100, 100}});
    p.DrawUIImage({.sprite = sprite("icon_wipe"), .rect = {440, 42, 60, 60}});
    p.DrawUIImage(
        {.sprite = sprite("panel"), .rect = {120, 380, 300, 200}, .sliced = true, .borderScale = 0.5f});
    p.DrawUIText({.text = "Paused — a word that wraps onto a second line",
                  .rect = {140, 400, 260, 160},
                  .pixelSize = 26,
                  .color = {1, 0.9f, 0.5f, 1},
                  .align = TextAlign::Center});
  }
};

// The game's own art through the whole pipeline; writes render-smoke.png and
// render-smoke-slowmo.png beside the test binary for a person to look at.
TEST(GlSmokeTest, ArenaWithArtPostProcessingAndUi) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
  PrepareGlAttributes();
  SDL_Window* window = SDL_CreateWindow("smoke", 0, 0, 540, 960, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    GTEST_SKIP() << "no GL ES 3 context";
  }
  {
    Engine engine;
    engine.resources.SetRoot(SPARKBOT_ASSET_DIR);
    auto screen = std::make_shared<HeadlessScreen>();
    screen->width = 540;
    screen->height = 960;
    engine.SetScreen(screen);
    auto system =
        RenderSystem::Install(engine, CreateGlBackend(window, 540, 960, &engine.log, &engine.resources));
    GameObject* camObj = engine.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>()->orthographicSize = 10;

    auto place = [&](const char* name, Vec2 at, int order) {
      GameObject* o = engine.CreateObject(name);
      o->transform.localPosition = at;
      auto* r = o->AddComponent<SpriteRenderer>();
      r->SetSprite(name);
      r->sortingOrder = order;
      return r;
    };
    place("bg_backdrop", {0, 0}, -10);
    place("bg_scenery1", {0, 0}, -9);
    place("bg_scenery2", {0, 0}, -8);
    place("bg_scenery3", {0, 0}, -7);
    place("arena_wall", {-5.225f, 0}, -5);
    place("arena_wall", {5.225f, 0}, -5)->flipX = true;
    place("arena_floor", {0, -9.5f}, -4);
    SpriteRenderer* robot = place("robot", {0.5f, -8.45f}, 5);
    robot->gameObject->AddComponent<SpriteMask>()->sprite = robot->sprite;
    SpriteRenderer* glow = place("invincible_glow", {0.5f, -8.45f}, 6);
    glow->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    glow->color = {1, 1, 1, 0.6f};
    const Vec2 batteries[] = {{-3, 6}, {2, 3}, {-1, -2}, {3.5f, 8}};
    for (Vec2 b : batteries) place("battery", b, 2);
    place("meteor", {-2.5f, 1}, 2);
    place("meteor", {1, 7.5f}, 2)->gameObject->transform.localRotation = 35;
    place("heal", {4, -4}, 2);
    place("coin", {-4, -5}, 2);
    place("catch_spark", {0.5f, -7.4f}, 7);

    GameObject* vo = engine.CreateObject("Global Volume");
    auto* volume = vo->AddComponent<PostProcessVolume>();
    volume->profile->Add<Bloom>()->intensity.Override(1.0f);
    ChromaticAberration* ca = volume->profile->Add<ChromaticAberration>();
    Vignette* vignette = volume->profile->Add<Vignette>();
    LensDistortion* lens = volume->profile->Add<LensDistortion>();
    // The slow-motion effects at normal speed with "PostProcessing" 1: 0.2, -0.25, 0.
    ca->intensity.Override(0.2f);
    vignette->intensity.Override(-0.25f);
    lens->intensity.Override(0.0f);
    engine.Service<RenderSettings>()->SetRenderScale(0.5f);

    ArenaHud hud;
    hud.engine = &engine;
    system->AddOverlay(&hud);
    auto& gl = static_cast<GlRenderBackend&>(system->Backend());
    const char* binDir = std::getenv("SPARKBOT_TEST_BIN_DIR");
    std::filesystem::path dir =
        binDir != nullptr ? std::filesystem::path(binDir) : std::filesystem::current_path();
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(gl.SaveScreenshot(dir / "render-smoke.png"));
    SDL_GL_SwapWindow(window);
    EXPECT_TRUE(gl.LastFrameStats().postPass);
    EXPECT_EQ(gl.LastFrameStats().spritesDrawn, 18);

    // At the slow-motion floor of 0.65: 0.55, 0.1, -0.35.
    ca->intensity.Override(0.55f);
    vignette->intensity.Override(0.1f);
    lens->intensity.Override(-0.35f);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(gl.SaveScreenshot(dir / "render-smoke-slowmo.png"));
    SDL_GL_SwapWindow(window);
    system->RemoveOverlay(&hud);
    engine.RemoveSystem(system.get());
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
}  // namespace platform

// The GL and window-system libraries keep a few allocations until the process ends and unload
// without freeing them; leak checks belong to the headless tests.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
