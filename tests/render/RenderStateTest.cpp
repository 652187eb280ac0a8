// The render state as scripts and tests see it, with no window: sprites, camera projection,
// animators, post-processing volumes, video players, render settings and the drawing order.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Video.h"

namespace platform {
namespace {

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    log = std::make_shared<MemoryLogSink>();
    engine.log.AddSink(log);
    engine.resources.SetRoot(RENDER_TEST_DATA);
    engine.resources.SetLog(&engine.log);
    auto backend = std::make_unique<NullRenderBackend>();
    null = backend.get();
    system = RenderSystem::Install(engine, std::move(backend));
  }

  std::shared_ptr<Sprite> Svg(const std::string& name, float w, float h) {
    std::string error;
    auto s = MakeSprite(
        name, "<svg viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\"></svg>", error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  Engine engine;
  std::shared_ptr<MemoryLogSink> log;
  NullRenderBackend* null = nullptr;
  std::shared_ptr<RenderSystem> system;
};

// --- sprites ---

TEST(SvgHeaderTest, SizeComesFromTheViewBoxElseWidthAndHeight) {
  struct Case {
    const char* svg;
    Vec2 size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100">)", {200, 100}},
      {R"(<svg viewBox="-10,-10, 64,32" width="640" height="320">)", {64, 32}},  // viewBox wins over width
      {R"(<svg width="48px" height="24px">)", {48, 24}},
      {"<?xml version=\"1.0\"?>\n<!-- <svgish> -->\n<svg\n  viewBox='0 0 10 30'>", {10, 30}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto h = ParseSvgHeader(c.svg, error);
    ASSERT_TRUE(h) << c.svg << ": " << error;
    EXPECT_EQ(h->size, c.size) << c.svg;
  }
}

TEST(SvgHeaderTest, RefusesPicturesWithoutAUsableSize) {
  const char* cases[] = {
      "not svg at all",
      R"(<svg xmlns="http://www.w3.org/2000/svg">)",
      R"(<svg viewBox="0 0 0 100">)",
      R"(<svg viewBox="0 0 -5 5" width="0" height="10">)",
      R"(<svg viewBox="0 0 nan 5">)",
      R"(<svg viewBox="0 0 10 10")",  // never closed
  };
  for (const char* svg : cases) {
    std::string error;
    EXPECT_FALSE(ParseSvgHeader(svg, error)) << svg;
    EXPECT_FALSE(error.empty()) << svg;
  }
}

TEST(SpriteTest, WorldSizeIsViewBoxOverPixelsPerUnit) {
  std::string error;
  auto plain = MakeSprite("a", R"(<svg viewBox="0 0 250 100">)", error);
  ASSERT_TRUE(plain);
  EXPECT_FLOAT_EQ(plain->Size().x, 2.5f);
  EXPECT_FLOAT_EQ(plain->Size().y, 1.0f);
  EXPECT_EQ(plain->pivot, Vec2(0.5f, 0.5f));

  auto tuned =
      MakeSprite("b", R"(<svg viewBox="0 0 250 100" data-pixels-per-unit="50" data-pivot="0.5 0">)", error);
  ASSERT_TRUE(tuned);
  EXPECT_FLOAT_EQ(tuned->Size().x, 5.0f);
  EXPECT_EQ(tuned->pivot, Vec2(0.5f, 0.0f));
}

TEST_F(RenderTest, SpritesLoadByNameAndBrokenFilesAreLoggedNotFatal) {
  auto ring = engine.resources.Load<Sprite>("ring");
  ASSERT_TRUE(ring);
  EXPECT_FLOAT_EQ(ring->Size().x, 0.64f);
  EXPECT_FLOAT_EQ(ring->Size().y, 0.32f);
  EXPECT_EQ(ring->file.filename(), "ring.svg");

  EXPECT_FALSE(engine.resources.Load<Sprite>("broken"));
  EXPECT_TRUE(log->Contains("broken.svg"));

  GameObject* o = engine.CreateObject("thing");
  auto* r = o->AddComponent<SpriteRenderer>();
  EXPECT_TRUE(r->SetSprite("dot"));
  EXPECT_FALSE(r->SetSprite("nothing-of-that-name"));
  ASSERT_TRUE(r->sprite);
  EXPECT_EQ(r->sprite->name, "dot");  // the old sprite stays
}

TEST_F(RenderTest, BoundsFollowPivotScaleRotationAndFlip) {
  GameObject* o = engine.CreateObject("arena");
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = Svg("arena", 1000, 2000);  // 10 × 20 units, centred pivot
  o->transform.localPosition = {1, 2};
  Rect b = r->Bounds();
  EXPECT_FLOAT_EQ(b.x, -4.0f);
  EXPECT_FLOAT_EQ(b.y, -8.0f);
  EXPECT_FLOAT_EQ(b.width, 10.0f);
  EXPECT_FLOAT_EQ(b.height, 20.0f);

  r->sprite->pivot = {0.0f, 0.0f};
  r->flipX = true;  // mirrors around the pivot, to the left of the object
  b = r->Bounds();
  EXPECT_FLOAT_EQ(b.x, -9.0f);
  EXPECT_FLOAT_EQ(b.width, 10.0f);

  r->flipX = false;
  o->transform.localScale = {0.5f, 0.5f};
  o->transform.localRotation = 90.0f;
  b = r->Bounds();
  EXPECT_NEAR(b.width, 10.0f, 1e-4f);  // the 20-unit height now lies along x, halved
  EXPECT_NEAR(b.height, 5.0f, 1e-4f);
  EXPECT_NEAR(b.x, 1.0f - 10.0f, 1e-4f);
}

// --- camera ---

// A still picture is drawn once: while skipping is on, a frame that would draw what the last one
// drew is not drawn, and any change of the world, the interface or the viewport, or a redraw
// asked for, draws again.
TEST_F(RenderTest, UnchangedFramesAreNotDrawnWhileSkippingIsOn) {
  struct Label : RenderOverlay {
    std::string text = "Play";
    void DrawOverlay(UIPainter& p) override { p.DrawUIText({.text = text, .rect = {0, 0, 100, 20}}); }
  } label;
  system->AddOverlay(&label);
  engine.CreateObject("Main Camera")->AddComponent<Camera>();
  GameObject* o = engine.CreateObject("Sprite");
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = Svg("s", 10, 10);
  system->SetSkipUnchanged(true);
  auto drawn = [&] {
    const std::uint64_t before = null->frames;
    engine.Frame(1.0 / 120.0);
    EXPECT_EQ(system->LastFrameDrawn(), null->frames != before);
    return null->frames != before;
  };
  EXPECT_TRUE(drawn()) << "the first frame";
  EXPECT_FALSE(drawn());
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"a sprite's colour", [&] { r->color.g = 0.5f; }},
      {"a sprite moved",
       [&] {
         o->transform.SetPosition({1, 0});
       }},
      {"the interface's text", [&] { label.text = "Plays"; }},
      {"the viewport",
       [&] {
         null->viewport = {540, 960};
       }},
      {"a redraw asked for", [&] { system->RedrawNextFrame(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn()) << "and still again after it";
  }
  system->SetSkipUnchanged(false);
  EXPECT_TRUE(drawn()) << "with skipping off, every frame is drawn";
  system->RemoveOverlay(&label);
}

// The interface is built once a frame, skipping on or off: a drawn frame draws what was hashed,
// texts made for the call included (their bytes are kept, not the caller's view of them).
TEST(RenderSystemInterface, IsBuiltOnceAFrameAndDrawnAsHashed) {
  // Long enough to live on the heap, so that a kept view of the caller's string would read freed
  // memory (which the sanitizer build reports).
  static const auto line = [](int coins) {
    return std::to_string(coins) + " coins, a line long enough to be kept on the heap";
  };
  struct Backend : NullRenderBackend {
    std::vector<std::string> texts;
    void DrawUIText(const UITextDraw& t) override {
      texts.emplace_back(t.text);
      NullRenderBackend::DrawUIText(t);
    }
  };
  struct Counter : RenderOverlay {
    int builds = 0, coins = 3;
    void DrawOverlay(UIPainter& p) override {
      ++builds;
      p.DrawUIImage({.rect = {0, 0, 10, 10}});
      for (int i = 0; i < 2; ++i) {
        const std::string text = line(coins + i);
        p.DrawUIText({.text = text, .rect = {0, 0, 100, 20}});
      }
    }
  } counter;
  Engine engine;
  auto owned = std::make_unique<Backend>();
  Backend* backend = owned.get();
  auto system = RenderSystem::Install(engine, std::move(owned));
  system->AddOverlay(&counter);
  struct Step {
    const char* what;
    bool skipping;
    int coins;
    bool drawn;
  };
  const Step steps[] = {
      {"skipping on, the first frame", true, 3, true},
      {"skipping on, the same frame", true, 3, false},
      {"skipping on, a changed text", true, 5, true},
      {"skipping off", false, 3, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    system->SetSkipUnchanged(step.skipping);
    counter.coins = step.coins;
    const int builds = counter.builds;
    const std::uint64_t images = backend->uiImages;
    backend->texts.clear();
    engine.Frame(1.0 / 120.0);
    EXPECT_EQ(counter.builds, builds + 1);
    EXPECT_EQ(backend->uiImages, images + (step.drawn ? 1 : 0));
    std::vector<std::string> expected;
    if (step.drawn) {
      expected = {line(step.coins), line(step.coins + 1)};
    }
    EXPECT_EQ(backend->texts, expected);
  }
  system->RemoveOverlay(&counter);
}

TEST_F(RenderTest, CameraWorldAndScreenRoundTrip) {
  GameObject* camObj = engine.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->AddComponent<Camera>();
  ASSERT_EQ(Camera::Main(), cam);

  struct Case {
    Vec2 cameraAt;
    float rotation;
    float size;
    Vec2 viewport;
  };
  const Case cases[] = {
      {{0, 0}, 0, 10, {1080, 1920}},
      {{3, -2}, 0, 11.11f, {1080, 2400}},
      {{0, 5}, 30, 5, {1920, 1080}},
      {{-100, 40}, -90, 0.5f, {1, 1}},
  };
  const Vec2 points[] = {{0, 0}, {4.5f, 9.25f}, {-7, 3}, {123, -45}};
  for (const Case& c : cases) {
    camObj->transform.localPosition = c.cameraAt;
    camObj->transform.localRotation = c.rotation;
    cam->orthographicSize = c.size;
    // The camera's own position is the viewport's centre.
    Vec2 centre = cam->WorldToScreenPoint(c.cameraAt, c.viewport);
    EXPECT_NEAR(centre.x, c.viewport.x / 2, 1e-3f);
    EXPECT_NEAR(centre.y, c.viewport.y / 2, 1e-3f);
    for (Vec2 p : points) {
      Vec2 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p, c.viewport), c.viewport);
      EXPECT_NEAR(back.x, p.x, 1e-2f) << "size " << c.size;
      EXPECT_NEAR(back.y, p.y, 1e-2f) << "size " << c.size;
    }
  }
}

TEST_F(RenderTest, OrthographicSizeIsHalfTheVisibleHeight) {
  GameObject* camObj = engine.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 10;  // a 10 × 20 arena on a 1080 × 1920 screen
  // The engine's headless screen is 1080 × 1920.
  Vec2 top = cam->WorldToScreenPoint({0, 10});
  Vec2 right = cam->WorldToScreenPoint({5, 0});
  EXPECT_NEAR(top.y, 1920.0f, 1e-3f);
  EXPECT_NEAR(right.x, 540.0f + 5.0f * 96.0f, 1e-3f);  // 96 px per unit
  // A zero-height viewport projects to its centre instead of dividing by zero.
  Vec2 degenerate = cam->WorldToScreenPoint({3, 3}, {100, 0});
  EXPECT_TRUE(std::isfinite(degenerate.x) && std::isfinite(degenerate.y));
}

// --- animator ---

class AnimatorTest : public RenderTest {
 protected:
  AnimatorTest() {
    controller = std::make_shared<AnimatorController>();
    controller->name = "robot";
    controller->defaultState = "idle";
    controller->states.push_back(State("idle", 4, true, {{"jump", "jump"}}));
    controller->states.push_back(State("jump", 2, false, {}, "idle"));
    controller->states.push_back(State("walk", 4, true, {}));
    controller->states.push_back(State("hold", 3, false, {}));
    object = engine.CreateObject("robot");
    renderer = object->AddComponent<SpriteRenderer>();
    animator = object->AddComponent<Animator>();
    animator->controller = controller;
    animator->Advance(0.0f);
  }

  // A state of `n` frames at 10 fps whose frames are sprites named "<state><i>".
  AnimatorState State(const std::string& name, int n, bool loop, std::vector<AnimatorTransition> transitions,
                      const std::string& next = "") {
    AnimatorState s;
    s.name = name;
    s.fps = 10;
    s.loop = loop;
    s.next = next;
    s.transitions = std::move(transitions);
    for (int i = 0; i < n; ++i) {
      s.frames.push_back(name + std::to_string(i));
      s.sprites.push_back(Svg(name + std::to_string(i), 10, 10));
    }
    return s;
  }

  std::string Shown() const { return renderer->sprite ? renderer->sprite->name : ""; }

  std::shared_ptr<AnimatorController> controller;
  GameObject* object = nullptr;
  SpriteRenderer* renderer = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, FramesFollowTimeLoopingOrHolding) {
  struct Case {
    const char* state;
    float seconds;
    const char* shown;
  };
  const Case cases[] =
      {
          {"idle", 0.0f, "idle0"}, {"idle", 0.15f, "idle1"}, {"idle", 0.39f, "idle3"},
          {"idle", 0.4f, "idle0"}, {"idle", 1.25f, "idle0"}, {"hold", 0.25f, "hold2"},
          {"hold", 5.0f, "hold2"},  // a state that does not loop holds its last frame
      };
  for (const Case& c : cases) {
    animator->Play(c.state);
    animator->Advance(c.seconds);
    EXPECT_EQ(Shown(), c.shown) << c.state << " at " << c.seconds;
    EXPECT_EQ(animator->CurrentStateName(), c.state);
  }
}

TEST_F(AnimatorTest, PlayFromNormalizedTime) {
  struct Case {
    const char* state;
    float normalizedTime;
    const char* shown;
  };
  const Case cases[] = {
      {"walk", 0.0f, "walk0"},  {"walk", 0.5f, "walk2"},
      {"walk", 1.0f, "walk0"},  // a whole loop: the start again
      {"hold", 1.0f, "hold2"},  {"hold", 0.5f, "hold1"},
      {"hold", -3.0f, "hold0"},
  };
  for (const Case& c : cases) {
    animator->Play(c.state, 0, c.normalizedTime);
    EXPECT_EQ(Shown(), c.shown) << c.state << " @ " << c.normalizedTime;  // at once, before a frame
  }
}

TEST_F(AnimatorTest, TriggerTakesTransitionOnceAndNonLoopingStateMovesOn) {
  animator->SetTrigger("jump");
  EXPECT_TRUE(animator->IsTriggerSet("jump"));
  animator->Advance(0.016f);
  EXPECT_EQ(animator->CurrentStateName(), "jump");
  EXPECT_EQ(Shown(), "jump0");
  EXPECT_FALSE(animator->IsTriggerSet("jump"));  // used up

  animator->Advance(0.15f);
  EXPECT_EQ(Shown(), "jump1");
  animator->Advance(0.1f);  // past the end: on to "next"
  EXPECT_EQ(animator->CurrentStateName(), "idle");
  EXPECT_EQ(Shown(), "idle0");
}

TEST_F(AnimatorTest, TriggerWithoutTransitionWaitsUntilAStateUsesIt) {
  animator->Play("walk");
  animator->SetTrigger("jump");  // "walk" has no transition on "jump"
  animator->Advance(0.1f);
  EXPECT_EQ(animator->CurrentStateName(), "walk");
  EXPECT_TRUE(animator->IsTriggerSet("jump"));

  animator->Play("idle");
  animator->Advance(0.01f);
  EXPECT_EQ(animator->CurrentStateName(), "jump");

  animator->SetTrigger("jump");
  animator->ResetTrigger("jump");
  animator->Play("idle");
  animator->Advance(0.01f);
  EXPECT_EQ(animator->CurrentStateName(), "idle");
}

TEST_F(AnimatorTest, UnknownStatesAndLayersChangeNothing) {
  animator->Play("walk", 0, 0.5f);
  animator->Play("fly");
  animator->Play("idle", 3);
  EXPECT_EQ(animator->CurrentStateName(), "walk");
  EXPECT_EQ(Shown(), "walk2");
  EXPECT_TRUE(log->Contains("no state \"fly\""));
  EXPECT_TRUE(log->Contains("no layer 3"));
  animator->Play("idle", -1);
  EXPECT_EQ(animator->CurrentStateName(), "idle");
}

TEST_F(AnimatorTest, DisabledAnimatorLeavesTheRendererAlone) {
  // A skin without animation: the animator is switched off and a still picture set.
  animator->SetEnabled(false);
  auto icon = Svg("icon", 10, 10);
  renderer->sprite = icon;
  engine.Frames(5, 0.1);
  EXPECT_EQ(renderer->sprite, icon);

  // A skin with animation: switched on and played from the end of its first pass.
  animator->SetEnabled(true);
  animator->Play("walk", 0, 1.0f);
  engine.Frame(0.1);
  EXPECT_EQ(Shown(), "walk1");
}

TEST_F(AnimatorTest, AnimatorsFollowScaledTime) {
  animator->Play("walk");
  engine.time.timeScale = 0.0f;
  engine.Frames(10, 0.1);
  EXPECT_EQ(Shown(), "walk0");
  engine.time.timeScale = 0.5f;
  engine.Frames(2, 0.1);  // 0.1 scaled seconds
  EXPECT_EQ(Shown(), "walk1");
}

TEST_F(AnimatorTest, OffsetStatesShakeAndPutTheObjectBack) {
  AnimatorState shake;
  shake.name = "shake";
  shake.fps = 10;
  shake.loop = false;
  shake.next = "idle";
  shake.offsets = {{0.2f, 0}, {-0.2f, 0.1f}};
  controller->states.push_back(shake);
  controller->anyState.push_back({"shake", "shake"});
  object->transform.localPosition = {1, 1};

  animator->SetTrigger("shake");
  animator->Advance(0.01f);
  EXPECT_EQ(object->transform.localPosition, Vec2(1.2f, 1.0f));
  animator->Advance(0.1f);
  EXPECT_EQ(object->transform.localPosition, Vec2(0.8f, 1.1f));
  animator->Advance(0.1f);
  EXPECT_EQ(animator->CurrentStateName(), "idle");
  EXPECT_EQ(object->transform.localPosition, Vec2(1.0f, 1.0f));
}

TEST(AnimatorControllerParseTest, ReadsStatesAndRefusesDanglingNames) {
  std::string error;
  auto c = ParseAnimatorController("cam", R"({"default":"still","states":[
      {"name":"still"},
      {"name":"shake","fps":30,"loop":false,"next":"still","offsets":[[0.1,0],[-0.1,0]]}],
      "anyState":[{"trigger":"shake","to":"shake"}]})",
                                   error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->defaultState, "still");
  ASSERT_NE(c->Find("shake"), nullptr);
  EXPECT_FLOAT_EQ(c->Find("shake")->Length(), 2.0f / 30.0f);
  // A pulse of scale factors alone has a length too.
  auto pulse = ParseAnimatorController(
      "pulse", R"({"states":[{"name":"p","fps":10,"scales":[[1.2,1.2],[1,1]]}]})", error);
  ASSERT_TRUE(pulse) << error;
  EXPECT_FLOAT_EQ(pulse->Find("p")->Length(), 0.2f);

  const char* bad[] = {
      "[]",
      R"({"states":[]})",
      R"({"states":[{"name":"a","transitions":[{"trigger":"t","to":"b"}]}]})",
      R"({"states":[{"name":"a"}],"default":"b"})",
      R"({"states":[{"name":"a","fps":0}]})",
      R"({"states":[{"name":"a"},{"name":"a"}]})",
      R"({"states":[{"name":"a","frames":[1,2]}]})",
      R"({"states":[{"name":"a","scales":[[1]]}]})",
  };
  for (const char* text : bad) {
    std::string err;
    EXPECT_FALSE(ParseAnimatorController("x", text, err)) << text;
    EXPECT_FALSE(err.empty()) << text;
  }
}

// --- post-processing volume ---

TEST(VolumeParameterTest, ResolvedValuesAreClampedWrappedAndNeedTheOverride) {
  struct Case {
    FloatParameter param;
    float value;
    bool override;
    float resolved;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {Vignette{}.intensity, -0.25f, true, 0.0f},  // normal speed gives P × 0.75 − 1 < 0: no vignette
      {Vignette{}.intensity, 0.1f, true, 0.1f},
      {Vignette{}.intensity, 1.7f, true, 1.0f},
      {ChromaticAberration{}.intensity, 0.55f, true, 0.55f},
      {ChromaticAberration{}.intensity, 3.0f, true, 1.0f},
      {LensDistortion{}.intensity, -0.35f, true, -0.35f},
      {LensDistortion{}.intensity, -4.0f, true, -1.0f},
      {Bloom{}.intensity, -1.0f, true, 0.0f},
      {Bloom{}.intensity, 1.0f, false, 0.0f},  // without its override the neutral value is drawn
      {Bloom{}.intensity, nan, true, 0.0f},
      {ColorAdjustments{}.hueShift, 180.0f, true, 180.0f},
      {ColorAdjustments{}.hueShift, 180.5f, true, -179.5f},  // around the colour circle
      {ColorAdjustments{}.hueShift, -190.0f, true, 170.0f},
      {ColorAdjustments{}.hueShift, 900.0f, true, 180.0f},
  };
  for (const Case& c : cases) {
    FloatParameter p = c.param;
    p.value = c.value;
    p.overrideState = c.override;
    EXPECT_FLOAT_EQ(p.Resolved(), c.resolved) << "value " << c.value;
    EXPECT_TRUE(std::isnan(c.value) || p.value == c.value);  // what was set reads back as set
  }
}

// The fringe in pixels at the middle of a side of a 540-pixel-wide window (and twice that on a
// 1080-wide phone): under a pixel at normal speed with the default strength, plain at the
// slow-motion floor, never growing past the top of the curve.
TEST(ChromaticFringeTest, FaintAtNormalSpeedPlainInSlowMotionAndBounded) {
  struct Case {
    float intensity;
    float minPixels, maxPixels;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f},   {0.1f, 0.0f, 0.0f},  // a faint setting leaves the picture clean
      {0.2f, 0.1f, 0.6f},                        // normal speed, strength 1
      {0.55f, 4.0f, 5.0f},                       // the slow-motion floor, strength 1
      {0.7f, 5.4f, 5.4f},   {1.0f, 5.4f, 5.4f},  // the top of the curve
      {-0.25f, 0.0f, 0.0f}, {std::nanf(""), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const float pixels = ChromaticFringe(c.intensity) * 540.0f;
    EXPECT_GE(pixels, c.minPixels - 1e-4f) << c.intensity;
    EXPECT_LE(pixels, c.maxPixels + 1e-4f) << c.intensity;
  }
}

TEST_F(RenderTest, VolumeDrawsOnlyWhenOnAndWeightBlendsTowardNeutral) {
  GameObject* o = engine.CreateObject("Global Volume");
  auto* volume = o->AddComponent<PostProcessVolume>();
  Bloom* bloom = volume->profile->Add<Bloom>();
  Vignette* vignette = volume->profile->Add<Vignette>();
  ColorAdjustments* colour = volume->profile->Add<ColorAdjustments>();
  ASSERT_EQ(volume->profile->Add<Bloom>(), bloom);  // one effect of a kind

  ChromaticAberration* ca = nullptr;
  EXPECT_FALSE(volume->profile->TryGet(ca));
  EXPECT_EQ(volume->profile->TryGet<Vignette>(), vignette);

  EXPECT_FALSE(volume->Resolve().enabled);  // nothing overridden: nothing to draw
  bloom->intensity.Override(1.0f);
  vignette->intensity.Override(-0.25f);
  colour->hueShift.value = 90.0f;  // set without the flag: not drawn
  PostProcessSettings s = volume->Resolve();
  EXPECT_TRUE(s.enabled);
  EXPECT_FLOAT_EQ(s.bloomIntensity, 1.0f);
  EXPECT_FLOAT_EQ(s.vignetteIntensity, 0.0f);
  EXPECT_FLOAT_EQ(s.hueShift, 0.0f);

  volume->weight = 0.5f;
  EXPECT_FLOAT_EQ(volume->Resolve().bloomIntensity, 0.5f);
  volume->weight = 1.0f;
  bloom->active = false;
  EXPECT_FALSE(volume->Resolve().enabled);
  bloom->active = true;

  // "PostProcessing" at 0 switches the volume off: the frame skips the pass.
  volume->SetEnabled(false);
  engine.Frame(0.01);
  EXPECT_FALSE(null->lastFrame.post.enabled);
  volume->SetEnabled(true);
  engine.Frame(0.01);
  EXPECT_TRUE(null->lastFrame.post.enabled);
  EXPECT_FLOAT_EQ(null->lastFrame.post.bloomIntensity, 1.0f);
  o->SetActive(false);
  engine.Frame(0.01);
  EXPECT_FALSE(null->lastFrame.post.enabled);
}

TEST_F(RenderTest, HighestPriorityVolumeWins) {
  auto* a = engine.CreateObject("a")->AddComponent<PostProcessVolume>();
  auto* b = engine.CreateObject("b")->AddComponent<PostProcessVolume>();
  EXPECT_EQ(system->ActiveVolume(), a);  // ties: scene order
  b->priority = 1;
  EXPECT_EQ(system->ActiveVolume(), b);
  b->SetEnabled(false);
  EXPECT_EQ(system->ActiveVolume(), a);
}

// --- render settings ---

TEST_F(RenderTest, RenderScaleIsClampedAndNonNumbersRefused) {
  RenderSettings* settings = engine.Service<RenderSettings>();
  ASSERT_NE(settings, nullptr);
  struct Case {
    float set;
    float expect;
  };
  const Case cases[] = {{0.5f, 0.5f}, {0.0f, 0.1f}, {-3.0f, 0.1f},        {1.0f, 1.0f},
                        {7.0f, 1.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.3f}};
  for (const Case& c : cases) {
    settings->SetRenderScale(c.set);
    EXPECT_FLOAT_EQ(settings->RenderScale(), c.expect) << c.set;
  }
  EXPECT_TRUE(log->Contains("render scale: not a number"));
  engine.Frame(0.01);
  EXPECT_FLOAT_EQ(null->lastFrame.renderScale, 0.3f);
}

// The world target counts from the 1080 x 1920 reference, not from the window: a window at or
// below the reference times the scale is drawn natively, a bigger screen is held to it.
TEST(WorldTargetSizeTest, ReferenceTimesScaleCapsTheViewportKeepingItsShape) {
  struct Case {
    int w, h;
    float scale;
    TargetSize expect;
  };
  const Case cases[] = {
      {540, 960, 0.5f, {540, 960}},      // the default window at the default scale: native
      {1080, 1920, 0.5f, {540, 960}},    // a phone still does half the work
      {1080, 1920, 1.0f, {1080, 1920}},  // full scale on the reference itself
      {2160, 3840, 1.0f, {1080, 1920}},  // bigger than the reference: held to it
      {360, 640, 0.5f, {360, 640}},      // a small window is never drawn larger than itself
      {540, 960, 0.25f, {270, 480}},
      {1080, 1920, 0.3f, {324, 576}},  // the scale a reset stores
      {1920, 1080, 0.5f, {960, 540}},  // landscape is measured against 1920 x 1080
      {1000, 1000, 0.5f, {540, 540}},  // a square: the short side of the reference bounds it
      {540, 1200, 0.5f, {432, 960}},   // taller than 9:16: the long side bounds it
      {540, 960, 0.05f, {108, 192}},   // below the slider's floor: clamped to 0.1
      {540, 960, 7.0f, {540, 960}},
      {540, 960, std::nanf(""), {540, 960}},
      {540, 960, -std::numeric_limits<float>::infinity(), {108, 192}},
      {0, 0, 0.5f, {1, 1}},
      {3, 3000, 0.1f, {1, 192}},  // a sliver keeps at least one pixel across
  };
  for (const Case& c : cases) {
    const TargetSize got = WorldTargetSize(c.w, c.h, c.scale);
    EXPECT_EQ(got, c.expect) << c.w << "x" << c.h << " at " << c.scale << " gave " << got.width << "x"
                             << got.height;
  }
}

// --- the frame handed to the backend ---

TEST_F(RenderTest, SpritesAreSortedStablyBySortingOrder) {
  auto sprite = Svg("s", 10, 10);
  // Enough ties that an unstable sort would reorder them (small ranges sort stably by luck).
  const int orders[] = {2,  0, 5, 0, 2, -3, 0, 1, 1, 2, 0, 5, 0, 1, 2,
                        -3, 0, 0, 2, 1, 5,  0, 1, 2, 0, 0, 1, 2, 0, 1};
  const int count = static_cast<int>(std::size(orders));
  for (int i = 0; i < count; ++i) {
    GameObject* o = engine.CreateObject("s" + std::to_string(i));
    o->transform.localPosition = {static_cast<float>(i), 0};  // identifies the draw
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->sortingOrder = orders[i];
  }
  // Not drawn: no sprite, switched off, inactive, fully transparent.
  engine.CreateObject("empty")->AddComponent<SpriteRenderer>();
  auto* off = engine.CreateObject("off")->AddComponent<SpriteRenderer>();
  off->sprite = sprite;
  off->SetEnabled(false);
  GameObject* hidden = engine.CreateObject("hidden");
  hidden->AddComponent<SpriteRenderer>()->sprite = sprite;
  hidden->SetActive(false);
  auto* clear = engine.CreateObject("clear")->AddComponent<SpriteRenderer>();
  clear->sprite = sprite;
  clear->color.a = 0.0f;

  engine.Frame(0.01);
  std::vector<int> drawn;
  for (const SpriteDraw& d : null->lastFrame.sprites)
    drawn.push_back(static_cast<int>(std::lround(d.quad.origin.x + 0.05f)));
  std::vector<int> expected;
  for (int order : {-3, 0, 1, 2, 5}) {
    for (int i = 0; i < count; ++i) {
      if (orders[i] == order) expected.push_back(i);
    }
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(null->frames, 1u);
}

TEST_F(RenderTest, FrameCarriesCameraMasksAndMaskInteraction) {
  GameObject* camObj = engine.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 7;
  cam->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  GameObject* player = engine.CreateObject("player");
  player->AddComponent<SpriteMask>()->sprite = Svg("robot", 100, 100);
  auto* effect = engine.CreateObject("glow", player)->AddComponent<SpriteRenderer>();
  effect->sprite = Svg("glow", 120, 120);
  effect->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;

  engine.Frame(0.01);
  const RenderFrame& f = null->lastFrame;
  ASSERT_TRUE(f.hasCamera);
  EXPECT_FLOAT_EQ(f.camera.orthographicSize, 7.0f);
  EXPECT_EQ(f.camera.background, cam->backgroundColor);
  ASSERT_EQ(f.masks.size(), 1u);
  EXPECT_EQ(f.masks[0].sprite->name, "robot");
  ASSERT_EQ(f.sprites.size(), 1u);
  EXPECT_EQ(f.sprites[0].mask, SpriteMaskInteraction::VisibleInsideMask);
}

// An emitter is one sprite per live particle, at the particle's place and size, in its sorting
// order; a full pool takes over its oldest particle, and the dead and the faded are not drawn.
TEST_F(RenderTest, EmitterDrawsItsLiveParticles) {
  auto* e = engine.CreateObject("sparks")->AddComponent<ParticleEmitter>(3);
  e->sprite = Svg("spark", 20, 20);
  e->sortingOrder = 7;
  e->endSize = 0.5f;
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) e->Emit({.position = {x, 0}, .life = 1.0f});
  e->Emit({.position = {9, 0}, .life = 0.0f});  // dead at birth: takes the slot of 2
  engine.Frame(0.01);
  std::vector<float> drawn;
  for (const SpriteDraw& d : null->lastFrame.sprites) {
    EXPECT_EQ(d.sortingOrder, 7);
    EXPECT_FLOAT_EQ(d.quad.axisX.x, 0.2f);
    drawn.push_back(d.quad.origin.x + 0.1f);
  }
  EXPECT_EQ(drawn, (std::vector<float>{4.0f, 3.0f}));
  EXPECT_EQ(e->LiveCount(), 2);

  e->Step(0.75f);  // three quarters through: half faded and three quarters shrunk
  EXPECT_FLOAT_EQ(e->DrawnColor(e->Particles()[0]).a, 0.5f);
  EXPECT_FLOAT_EQ(e->Quad(e->Particles()[0]).axisX.x, 0.2f * (1.0f - 0.5f * 0.75f));
  e->Step(0.3f);
  engine.Frame(0.01);
  EXPECT_TRUE(null->lastFrame.sprites.empty());
  EXPECT_EQ(e->LiveCount(), 0);
}

struct CountingOverlay : RenderOverlay {
  int calls = 0;
  void DrawOverlay(UIPainter& painter) override {
    ++calls;
    painter.DrawUIText({.text = "Health: 3", .rect = {0, 0, 300, 60}});
  }
};

TEST_F(RenderTest, OverlaysDrawEveryFrameUntilRemoved) {
  CountingOverlay overlay;
  system->AddOverlay(&overlay);
  engine.Frames(3, 0.01);
  system->RemoveOverlay(&overlay);
  engine.Frame(0.01);
  EXPECT_EQ(overlay.calls, 3);
  EXPECT_EQ(null->uiTexts, 3u);
}

// --- video ---

TEST_F(RenderTest, VideoPlayerAdvancesFramesIntoItsRenderer) {
  auto clip = engine.resources.Load<VideoClip>("blink");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames.size(), 3u);
  GameObject* o = engine.CreateObject("backdrop");
  auto* renderer = o->AddComponent<SpriteRenderer>();
  auto* player = o->AddComponent<VideoPlayer>();

  player->Play();  // no clip yet
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(log->Contains("no clip to play"));

  player->SetClip(clip);
  EXPECT_FALSE(player->IsPlaying());
  player->Play();
  ASSERT_TRUE(renderer->sprite);
  EXPECT_EQ(renderer->sprite->name, "ring");
  engine.Frame(0.15);
  EXPECT_EQ(player->CurrentFrameName(), "dot");
  EXPECT_EQ(renderer->sprite->name, "dot");
  engine.Frames(2, 0.1);  // 0.35 s into a 0.3 s loop
  EXPECT_EQ(player->Frame(), 0);

  player->isLooping = false;
  engine.Frames(5, 0.1);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Frame(), 2);  // holds the last frame
  player->Play();                 // and plays again from the start
  EXPECT_EQ(player->Frame(), 0);

  player->Pause();
  engine.Frames(3, 0.1);
  EXPECT_EQ(player->Frame(), 0);
  player->SetClip(nullptr);
  EXPECT_EQ(player->CurrentFrameName(), "");
}

TEST(VideoClipParseTest, RefusesClipsWithoutFramesOrRate) {
  const char* bad[] = {"{}", R"({"frames":[]})", R"({"frames":["a"],"fps":-2})", R"({"frames":[3]})", "nope"};
  for (const char* text : bad) {
    std::string err;
    EXPECT_FALSE(ParseVideoClip("x", text, err)) << text;
  }
}

}  // namespace
}  // namespace platform
