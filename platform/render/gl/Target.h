// A texture (and optionally a depth-stencil buffer) to draw into: the world target, the still
// layer, the bloom steps. Backend-private.
#pragma once

#include <GLES3/gl3.h>

namespace platform::gl {

struct Target {
  GLuint fbo = 0, texture = 0, depthStencil = 0;
  int width = 0, height = 0;

  void Release();
  // Makes the target w x h unless it is that already; false when the framebuffer is incomplete.
  bool Ensure(int w, int h, bool withStencil);
};

}  // namespace platform::gl
