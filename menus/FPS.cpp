// The averaged frame-rate display.
#include "menus/FPS.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"

void FPS::OnCreated() {
  uiText = GetComponent<platform::Text>();
  frameDeltaTimeArray.fill(0.0f);
}

float FPS::CalculateFPS() const {
  float total = 0.0f;
  for (float t : frameDeltaTimeArray) total += t;
  // Only before any frame has taken time; an infinite rate would print as garbage.
  if (!(total > 0.0f)) return 0.0f;
  return static_cast<float>(kFrames) / total;
}

void FPS::OnFrame() {
  frameDeltaTimeArray[static_cast<std::size_t>(lastFrameIndex)] = engine().time.unscaledDeltaTime;
  lastFrameIndex = (lastFrameIndex + 1) % kFrames;
  const float f = CalculateFPS();
  platform::Text* text = uiText.Get();
  if (text == nullptr) return;
  // Halves go to the even neighbour (72.5 shows 72); printed from a double so that a huge
  // early value never overflows an integer. The buffer is stack: the text is the only allocation.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::nearbyint(static_cast<double>(f)));
  text->text = buffer;
}
