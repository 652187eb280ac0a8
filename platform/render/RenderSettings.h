// The renderer's settings that the game changes at run time, reached as a service:
// engine().Service<RenderSettings>().
#pragma once

namespace platform {

// The game is laid out for a 1080 x 1920 portrait screen; the render scale counts from it.
inline constexpr int kReferenceWidth = 1080;
inline constexpr int kReferenceHeight = 1920;

struct TargetSize {
  int width = 1;
  int height = 1;
  bool operator==(const TargetSize&) const = default;
};

// The size the world is drawn at before it is stretched over a viewport of `width` x `height`
// pixels: the viewport itself, or, when the reference resolution at `renderScale` is smaller
// (held either way round, so a landscape viewport is measured against 1920 x 1080), the viewport
// shrunk to fit it with its shape kept. So the default 0.5 is native on a 540 x 960 window and
// halves a phone's 1080 x 1920. The scale is clamped as SetRenderScale clamps it, a non-number
// taken as 1; the size is never below 1 x 1.
TargetSize WorldTargetSize(int width, int height, float renderScale);

class RenderSettings {
 public:
  static constexpr float kMinRenderScale = 0.1f;
  static constexpr float kMaxRenderScale = 1.0f;

  // The fraction of the reference resolution the world is drawn at (never more than the
  // screen's own, see WorldTargetSize). The settings slider passes its value unchanged, so
  // anything is accepted: values outside 0.1..1 are clamped, and a value that is not a number is
  // refused (logged) and the scale stays as it was.
  void SetRenderScale(float scale);
  float RenderScale() const { return renderScale_; }

 private:
  float renderScale_ = 1.0f;
};

}  // namespace platform
