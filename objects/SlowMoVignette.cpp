// The slow-motion darkening of the screen.
#include "objects/SlowMoVignette.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"

float SlowMoVignette::OpacityAt(float timeScale) {
  if (!std::isfinite(timeScale)) return 0.0f;
  // At a time scale of 0.825 the slowness is 0.175 / 0.35 = 0.5 and the opacity 0.15; the clamp
  // keeps speeds above 1 clear and those below 0.65 at 0.3.
  const float slowness = std::clamp((1.0f - timeScale) / (1.0f - kFloor), 0.0f, 1.0f);
  return slowness * kMaxOpacity;
}

void SlowMoVignette::OnFrame() {
  if (auto* image = GetComponent<platform::Image>()) {
    image->color = platform::Color{0.0f, 0.0f, 0.0f, OpacityAt(engine().time.timeScale)};
  }
}
