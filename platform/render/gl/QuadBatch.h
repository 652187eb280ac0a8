// The quads of one draw: pushed one by one, drawn together from one texture in a single call
// through the shared index buffer. Also the rows that map a batch's positions to clip space, the
// depth that places a world sprite in the drawing order, and the full-screen triangle of the
// passes that sample a whole target. Backend-private.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/Region.h"

namespace platform::gl {

// 65536 vertices: the reach of 16-bit indices.
constexpr int kMaxQuadsPerDraw = 16384;

struct Vertex {
  float x, y, u, v;
  std::uint32_t rgba;
  float z = 0.0f;  // the place in the world's drawing order, for the occlusion pass
};

class QuadBatch {
 public:
  // Draws are counted in `stats`.
  explicit QuadBatch(GlFrameStats& stats) : stats_(stats) {}
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // On the started context: the vertex layout, the buffers and the indices of every quad.
  void Start();

  // A sprite's rectangle, cut to the part the region's texels cover.
  void Push(const SpriteQuad& q, const Region& reg, std::uint32_t rgba, float z = 0.0f) {
    // Corners (x0,y0) (x1,y0) (x0,y1) (x1,y1) of the sprite's rectangle, (0,0) to (1,1) when the
    // picture is whole; texture rows start at the picture's top.
    Vec2 p0 = q.origin, ax = q.axisX, ay = q.axisY;
    if (reg.x0 != 0.0f || reg.y0 != 0.0f || reg.x1 != 1.0f || reg.y1 != 1.0f) {
      p0 = q.origin + q.axisX * reg.x0 + q.axisY * reg.y0;
      ax = q.axisX * (reg.x1 - reg.x0);
      ay = q.axisY * (reg.y1 - reg.y0);
    }
    Vec2 p1 = p0 + ax, p2 = p0 + ay, p3 = p1 + ay;
    vertices_.push_back({p0.x, p0.y, reg.u0, reg.v1, rgba, z});
    vertices_.push_back({p1.x, p1.y, reg.u1, reg.v1, rgba, z});
    vertices_.push_back({p2.x, p2.y, reg.u0, reg.v0, rgba, z});
    vertices_.push_back({p3.x, p3.y, reg.u1, reg.v0, rgba, z});
  }
  // The rectangle (0, 0) to (w, h) in white, its texture coordinates from (0, 0) to (u, v).
  void PushRect(float w, float h, float u, float v, float z = 0.0f) {
    vertices_.push_back({0, 0, 0, 0, kWhite, z});
    vertices_.push_back({w, 0, u, 0, kWhite, z});
    vertices_.push_back({0, h, 0, v, kWhite, z});
    vertices_.push_back({w, h, u, v, kWhite, z});
  }
  bool Empty() const { return vertices_.empty(); }
  // As many quads as one draw's indices reach.
  bool Full() const { return vertices_.size() >= static_cast<std::size_t>(kMaxQuadsPerDraw) * 4; }
  // Draws what was pushed from `texture` with the program in use, and empties the batch.
  void Flush(GLuint texture);

  // Binds the batch's vertex layout.
  void Bind() const { glBindVertexArray(vao_); }
  GLuint VertexBuffer() const { return vbo_; }
  // One triangle over the whole target, with no vertex buffer (the full-screen vertex shader).
  void Fullscreen();

  // The affine map from a batch's positions to clip space, as two rows.
  static void SetRows(const Program& p, const float rowX[3], const float rowY[3]) {
    glUniform3fv(p.Uniform("uRowX"), 1, rowX);
    glUniform3fv(p.Uniform("uRowY"), 1, rowY);
  }
  // Sprite i of n in the world's drawing order, as a depth: later sprites are nearer.
  static float DepthOf(std::size_t i, std::size_t n) {
    return 1.0f - 2.0f * static_cast<float>(i + 1) / static_cast<float>(n + 2);
  }

 private:
  GlFrameStats& stats_;
  GLuint vao_ = 0, emptyVao_ = 0, vbo_ = 0, ibo_ = 0;
  std::vector<Vertex> vertices_;
};

}  // namespace platform::gl
