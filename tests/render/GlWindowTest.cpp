// The GL ES backend in a real window: where sprites land, sorting, masks, the post pass, UI
// text and images, render scale and screenshots, checked on the pixels of the saved PNG.
// Skips when there is no display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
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
    window = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                              SDL_WINDOW_OPENGL);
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
    ASSERT_TRUE(backend) << "backend refused the context; log: " << (log->Lines().empty() ? "" : log->Lines().back());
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
  EXPECT_THAT(At({0.3f, 0}), IsColour(0, 0, 255));   // blue on top where they overlap
  EXPECT_THAT(At({0.8f, 0}), IsColour(255, 0, 0));   // red beside it
  EXPECT_THAT(At({3, 3}), IsColour(0, 0, 0));        // the camera's background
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

  // Half a turn of hue makes red cyan; the value wraps, so 540 degrees is the same turn.
  volume->SetEnabled(true);
  vignette->intensity.Override(0.0f);
  engine->Remove(engine->Find("white_square"));
  engine->Frame(0.01);
  Place("red_square", {0, 0}, 0, 20.0f);
  volume->profile->Add<ColorAdjustments>()->hueShift.Override(540.0f);
  Shoot("hue");
  Rgb c = Pixel(drawableW / 2, drawableH / 2);
  EXPECT_LT(c.r, 60);
  EXPECT_GT(c.g, 100);
  EXPECT_GT(c.b, 100);
}

TEST_F(GlWindowTest, WorldDrawnAtRenderScaleStillFillsTheWindow) {
  engine->Service<RenderSettings>()->SetRenderScale(0.25f);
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
    p.DrawUIText({.text = "Health: 3", .rect = {0, 400, 270, 80}, .pixelSize = 40, .color = {1, 1, 1, 1},
                  .align = TextAlign::Center, .bold = true});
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
  EXPECT_THAT(Pixel(120, 25), IsColour(255, 0, 0));   // the world between them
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

}  // namespace
}  // namespace platform

// The GL and window-system libraries keep a few allocations until the process ends and unload
// without freeing them; leak checks belong to the headless tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
