// The post pass: the world target drawn into the viewport through the effects its settings use
// (bloom at a quarter of the size, the colour fringe, the lens, the colour grade, the vignette),
// with one program for each set of effects. Backend-private.
#pragma once

#include <array>

#include "platform/core/Types.h"
#include "platform/render/PostProcess.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/QuadBatch.h"
#include "platform/render/gl/Target.h"

namespace platform::gl {

class PostPass {
 public:
  PostPass(QuadBatch& batch, Programs& programs, GlFrameStats& stats)
      : batch_(batch), programs_(programs), stats_(stats) {}
  ~PostPass() {
    bloomA_.Release();
    bloomB_.Release();
    graded_.Release();
  }
  PostPass(const PostPass&) = delete;
  PostPass& operator=(const PostPass&) = delete;

  // The effects a frame's settings use (PostEffect bits): what is at zero strength is left out
  // of the program.
  static unsigned Bits(const PostProcessSettings& post);
  // The colour grade (exposure, hue, saturation) as one 3 x 3 map of linear colour, column by
  // column.
  static std::array<float, 9> ColourGrade(const PostProcessSettings& post);
  // The world target `scene` into `viewport` of the default framebuffer, through `program` (the
  // one of the settings' bits, linked).
  void Draw(const PostProcessSettings& post, Program& program, const Target& scene, const Rect& viewport);

 private:
  // The bloom alone, as the composite would draw it: the world copied into the viewport as it
  // is (a copy costs a software driver far less than a pass that samples it) and the bloom added
  // over it in the blend, which saturates as the composite's clamp does.
  void AddBloomOverCopy(float intensity, const Target& scene, const Rect& viewport);

  QuadBatch& batch_;
  Programs& programs_;
  GlFrameStats& stats_;
  Target bloomA_, bloomB_;
  Target graded_;  // the effects' result at the world target's size, when that is the smaller
};

}  // namespace platform::gl
