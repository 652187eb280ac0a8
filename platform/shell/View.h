// Where the game sits in a window: drawn in portrait at 9:16, letter-boxed and centred in the
// drawable, and the window's points (top-left origin, maybe fewer than the drawable's pixels on
// a high-density display) mapped to the game's pixels (bottom-left origin, inside the viewport).
#pragma once

#include "platform/core/Types.h"

namespace platform {

inline constexpr float kArenaAspect = 9.0f / 16.0f;  // width over height of the game's picture

// The part of a drawable of w x h pixels the game is drawn in: the largest rectangle of the
// game's shape, centred on whole pixels; the rest is left black.
Rect Letterbox(float w, float h);

struct WindowView {
  int drawWidth = 0, drawHeight = 0;      // the drawable, in pixels
  int windowWidth = 0, windowHeight = 0;  // the window, in points
  Rect viewport{};                        // Letterbox of the drawable

  // A drawable and window of these sizes, the viewport letter-boxed in the drawable.
  static WindowView Of(int drawWidth, int drawHeight, int windowWidth, int windowHeight);
  // Window points to game pixels.
  Vec2 ToGame(float windowX, float windowY) const;
  // A finger's place as a fraction of the window (0..1 from the top left) to game pixels.
  Vec2 FingerToGame(float nx, float ny) const;
};

}  // namespace platform
