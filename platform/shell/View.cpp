/*
 * Of fixes the viewport once; pointer and finger places then share ToGame's scaling and flip.
 */
#include "platform/shell/View.h"

#include <cmath>

namespace platform {

Rect Letterbox(float w, float h) {
  float vw = w, vh = h;
  // A 1920x1080 drawable is too wide: the height stays, the width becomes floor(607.5) = 607 and x
  // floor(656.5) = 656.
  if (w / h > kArenaAspect) {
    vw = std::floor(h * kArenaAspect);
  } else {
    vh = std::floor(w / kArenaAspect);
  }
  return {std::floor((w - vw) * 0.5f), std::floor((h - vh) * 0.5f), vw, vh};
}

WindowView WindowView::Of(int drawWidth, int drawHeight, int windowWidth, int windowHeight) {
  WindowView v;
  v.drawWidth = drawWidth;
  v.drawHeight = drawHeight;
  v.windowWidth = windowWidth;
  v.windowHeight = windowHeight;
  v.viewport = Letterbox(static_cast<float>(drawWidth), static_cast<float>(drawHeight));
  return v;
}

Vec2 WindowView::ToGame(float x, float y) const {
  // A zero window size scales by 1 instead of dividing by zero.
  float sx = windowWidth > 0 ? static_cast<float>(drawWidth) / static_cast<float>(windowWidth) : 1.0f;
  float sy = windowHeight > 0 ? static_cast<float>(drawHeight) / static_cast<float>(windowHeight) : 1.0f;
  float px = x * sx;
  // Nothing is clamped: a point in the black bars comes out negative or beyond the viewport's
  // size.
  float py = static_cast<float>(drawHeight) - y * sy;
  return {px - viewport.x, py - viewport.y};
}

Vec2 WindowView::FingerToGame(float nx, float ny) const {
  return ToGame(nx * static_cast<float>(windowWidth), ny * static_cast<float>(windowHeight));
}

}  // namespace platform
