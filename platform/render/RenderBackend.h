// What the render system hands a drawing backend each frame, and the backend interface itself:
// the GL ES backend draws it; the null backend (headless runs and tests) draws nothing and
// counts. Scripts never see a backend; the UI module draws through the UIPainter part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"
#include "platform/render/PostProcess.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

struct SpriteDraw {
  const Sprite* sprite = nullptr;
  SpriteQuad quad;  // world placement, flips included
  Color color = Color::White();
  int sortingOrder = 0;
  SpriteMaskInteraction mask = SpriteMaskInteraction::None;
};

struct MaskDraw {
  const Sprite* sprite = nullptr;
  SpriteQuad quad;
  float alphaCutoff = 0.2f;
};

struct CameraView {
  Vec2 position{};
  float rotation = 0.0f;  // degrees
  float orthographicSize = 5.0f;
  Color background = Color::Black();
};

// One frame of the world, sprites already in drawing order.
struct RenderFrame {
  bool hasCamera = false;
  CameraView camera;
  std::vector<MaskDraw> masks;
  std::vector<SpriteDraw> sprites;
  PostProcessSettings post;
  float renderScale = 1.0f;
};

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Screen rectangles of the UI are in pixels from the bottom left, like Screen and Camera.
struct UIImageDraw {
  const Sprite* sprite = nullptr;  // null: a solid rectangle of `color`
  Rect rect;
  Color color = Color::White();
  bool sliced = false;       // 9-slice with the sprite's border
  float borderScale = 1.0f;  // screen pixels per sprite pixel for the border
};

struct UITextDraw {
  std::string_view text;  // UTF-8
  Rect rect;
  float pixelSize = 32.0f;
  Color color = Color::White();
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool wrap = true;  // break lines at spaces to fit the rectangle's width
};

// The immediate 2D API the UI draws with, at full resolution above the post-processed world.
class UIPainter {
 public:
  virtual ~UIPainter() = default;
  virtual void DrawUIImage(const UIImageDraw& image) = 0;
  virtual void DrawUIText(const UITextDraw& text) = 0;
  // The size in pixels of one line of text, unwrapped.
  virtual Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) = 0;
  // Whether drawing the image leaves nothing under it visible anywhere in the viewport: an
  // opaque picture (or solid colour) over all of it. False when that is not known for sure.
  virtual bool CoversViewport(const UIImageDraw&) { return false; }
};

// Something drawn over the world every frame: the UI canvas registers one.
class RenderOverlay {
 public:
  virtual ~RenderOverlay() = default;
  virtual void DrawOverlay(UIPainter& painter) = 0;
  // Whether the overlay's first drawing this frame will hide the whole world (a menu's backdrop
  // over all of the viewport): the world and its post pass are then not drawn at all, for the
  // same picture. Asked of the first overlay just before the world would be drawn.
  virtual bool HidesWorld(UIPainter&) { return false; }
};

class RenderBackend : public UIPainter {
 public:
  // The viewport the world and the UI are drawn in, in pixels.
  virtual Vec2 ViewportSize() const = 0;
  // Draws the world and the post pass. UI draws follow, then EndFrame.
  virtual void DrawWorld(const RenderFrame& frame) = 0;
  virtual void EndFrame() = 0;
  // Writes the last finished frame to a PNG; false (and a log line) when it cannot.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
  virtual const char* Name() const = 0;
  // While on, the backend measures its post pass, waiting for the GPU before and after it so the
  // figure holds the pass's whole cost; PostSeconds() is the last frame's (0 without a pass).
  virtual void SetTiming(bool /*on*/) {}
  virtual double PostSeconds() const { return 0.0; }
};

// Draws nothing. Keeps what a test wants to see of the last frame.
class NullRenderBackend : public RenderBackend {
 public:
  std::uint64_t frames = 0;
  std::uint64_t uiImages = 0;
  std::uint64_t uiTexts = 0;
  RenderFrame lastFrame;
  Vec2 viewport{1080.0f, 1920.0f};

  Vec2 ViewportSize() const override { return viewport; }
  void DrawWorld(const RenderFrame& frame) override {
    // Assignment reuses the vectors' storage, so a steady frame allocates nothing.
    lastFrame.hasCamera = frame.hasCamera;
    lastFrame.camera = frame.camera;
    lastFrame.masks.assign(frame.masks.begin(), frame.masks.end());
    lastFrame.sprites.assign(frame.sprites.begin(), frame.sprites.end());
    lastFrame.post = frame.post;
    lastFrame.renderScale = frame.renderScale;
  }
  void EndFrame() override { ++frames; }
  void DrawUIImage(const UIImageDraw&) override { ++uiImages; }
  void DrawUIText(const UITextDraw&) override { ++uiTexts; }
  Vec2 MeasureText(std::string_view text, float pixelSize, bool) override {
    // Near DejaVu Sans' average advance, so headless layouts resemble the window's.
    return {0.55f * pixelSize * static_cast<float>(text.size()), 1.17f * pixelSize};
  }
  bool SaveScreenshot(const std::filesystem::path&) override { return false; }
  const char* Name() const override { return "null"; }
};

}  // namespace platform
