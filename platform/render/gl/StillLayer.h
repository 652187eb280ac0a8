// The world's sprites that need not be shaded again: the still bottom of the frame, drawn once
// into a target of its own and copied while it stays as it was, and the occlusion pass, which
// puts the opaque cores of the sprites above it into the depth buffer first so that what they
// hide is never shaded. Both leave the picture as drawing every sprite would. Backend-private.
#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/QuadBatch.h"
#include "platform/render/gl/Region.h"
#include "platform/render/gl/Target.h"

namespace platform::gl {

class StillLayer {
 public:
  StillLayer(QuadBatch& batch, Programs& programs, GlFrameStats& stats)
      : batch_(batch), programs_(programs), stats_(stats) {}
  ~StillLayer() { still_.Release(); }
  StillLayer(const StillLayer&) = delete;
  StillLayer& operator=(const StillLayer&) = delete;

  // Off draws every sprite every frame; on (the default) keeps the still bottom.
  void SetSharing(bool on) {
    shareStill_ = on;
    Forget();
  }
  void SetOcclusion(bool on) { occlude_ = on; }
  // What was kept is not compared again: its pictures may have moved (a rebuilt atlas).
  void Forget() {
    stillKeys_.clear();
    lastKeys_.clear();
  }

  // The sprites at the bottom of the frame that are drawn exactly as in the last frame (same
  // picture, place, colour, no mask) under the same camera: from their second frame on they are
  // drawn once into a target of their own, which is then copied into the world target in place of
  // drawing them, frame after frame, until one of them changes. The copy holds what drawing them
  // would have left, so the picture is the same. Returns how many sprites it stands for (0: none).
  // `regions`: the pictures of the frame's sprites, in their order.
  std::size_t Draw(const RenderFrame& frame, const Region* regions, const Target& scene, const float rowX[3],
                   const float rowY[3]);
  // Copies the still bottom (the first `still` of the frame's `count` sprites) into the world
  // target. Under the occlusion pass it is drawn behind every other sprite with the depth test,
  // so the part that opaque cores hide is not copied.
  void Copy(std::size_t still, std::size_t count, bool occlude, const Target& scene);
  // Where the sprites above the still bottom cover the world more than kOcclusionOverdraw times
  // over, the opaque cores of those drawn opaque (no mask, full alpha) go first, nearest first,
  // into the depth buffer alone; the sprites then draw in their order with the depth test, so
  // what an opaque core of a later sprite hides is never shaded. Under an opaque texel nothing
  // shows, so the picture is the same as without the pass. False when the pass is not drawn.
  bool DrawOcclusion(const RenderFrame& frame, const Region* regions, std::size_t still, float pixelsPerUnit,
                     const Target& scene, const float rowX[3], const float rowY[3]);

 private:
  struct StillKey {
    std::uint64_t sprite;
    Vec2 origin, axisX, axisY;
    std::uint32_t rgba;
    GLuint texture;
    float u0, v0, u1, v1;
    bool operator==(const StillKey&) const = default;
  };
  struct StillView {
    float rowX[3], rowY[3];
    Color background;
    int width, height;
    bool operator==(const StillView& o) const {
      return std::equal(rowX, rowX + 3, o.rowX) && std::equal(rowY, rowY + 3, o.rowY) &&
             background.r == o.background.r && background.g == o.background.g &&
             background.b == o.background.b && background.a == o.background.a && width == o.width &&
             height == o.height;
    }
  };
  static constexpr std::size_t kStillReach = 64;  // sprites from the bottom looked at

  QuadBatch& batch_;
  Programs& programs_;
  GlFrameStats& stats_;
  Target still_;
  bool shareStill_ = true;
  bool occlude_ = true;
  std::vector<StillKey> stillKeys_, lastKeys_, keys_;
  StillView stillView_{};
};

}  // namespace platform::gl
