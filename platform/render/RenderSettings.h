// The renderer's settings that the game changes at run time, reached as a service:
// engine().Service<RenderSettings>().
#pragma once

namespace platform {

class RenderSettings {
 public:
  static constexpr float kMinRenderScale = 0.1f;
  static constexpr float kMaxRenderScale = 1.0f;

  // The fraction of the screen's resolution the world is drawn at. The settings slider passes
  // its value unchanged, so anything is accepted: values outside 0.1..1 are clamped, and a value
  // that is not a number is refused (logged) and the scale stays as it was.
  void SetRenderScale(float scale);
  float RenderScale() const { return renderScale_; }

 private:
  float renderScale_ = 1.0f;
};

}  // namespace platform
