// What the backend's pieces hand one another about a picture: where its texels are and which
// part of the sprite's rectangle they cover, and a colour packed for the vertices.
// Backend-private: only the files of this folder include it.
#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Types.h"
#include "platform/render/SpriteRenderer.h"

namespace platform::gl {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

struct Region {
  GLuint texture = 0;  // 0: nothing to draw (a picture that failed to load)
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  // The part of the sprite's rectangle the texels cover, from its bottom left: less than the
  // whole when the picture's transparent border was trimmed away.
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  bool opaque = false;  // every texel fully opaque (known for whole, untrimmed pictures only)
  // The opaque core, in the same measure: a rectangle the picture covers fully, so that a
  // sprite drawn opaque hides whatever lies under it there. Empty when cx1 <= cx0.
  float cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  bool HasCore() const { return cx1 > cx0 && cy1 > cy0; }
};

inline std::uint32_t PackPremultiplied(const Color& c) {
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  float a = std::clamp(c.a, 0.0f, 1.0f);
  return byte(c.r * a) | (byte(c.g * a) << 8) | (byte(c.b * a) << 16) | (byte(a) << 24);
}

// The area of a sprite's whole rectangle, in world units squared.
inline float Area(const SpriteQuad& q) {
  return std::abs(q.axisX.x * q.axisY.y - q.axisX.y * q.axisY.x);
}

}  // namespace platform::gl
