// The interface's layer: its pictures (9-slices included) and glyphs gathered as quads through
// the frame and drawn over the world at the frame's end, after the pictures they brought have
// gone up (see Atlas::Upload). Backend-private.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/Pictures.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/QuadBatch.h"

namespace platform::gl {

class UiLayer {
 public:
  UiLayer(QuadBatch& batch, Programs& programs, Pictures& pictures, GlFrameStats& stats)
      : batch_(batch), programs_(programs), pictures_(pictures), stats_(stats) {}

  // The frame's layer starts empty; what is added before the world is drawn opens it too.
  void Begin();
  bool IsOpen() const { return open_; }
  void Close() { open_ = false; }
  // Draws the layer into `viewport` of the default framebuffer.
  void Flush(const Rect& viewport);

  void DrawImage(const UIImageDraw& image);
  // Whether the image hides the whole viewport: opaque, unsliced, over all of it.
  bool CoversViewport(const UIImageDraw& image, const Rect& viewport);
  // A quad from (x0, y0) to (x1, y1) in the viewport's pixels; `solidColour` when it shows the
  // white block in one colour, which a large one draws without the texture.
  void AddQuad(const Region& reg, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1, std::uint32_t rgba, bool solidColour = false);

 private:
  struct Batch {
    GLuint texture;
    std::size_t first, count;  // vertices in vertices_
    bool solid;                // drawn in its vertex colour alone
  };

  QuadBatch& batch_;
  Programs& programs_;
  Pictures& pictures_;
  GlFrameStats& stats_;
  bool open_ = false;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
};

}  // namespace platform::gl
