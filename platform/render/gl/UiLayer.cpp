// The interface's layer: quads gathered in batches by texture through the frame, 9-slices cut,
// and everything drawn in one upload at the frame's end.
#include "platform/render/gl/UiLayer.h"

#include <cmath>

namespace platform::gl {

namespace {

// UI rectangles of one colour at least this large (in pixels) are drawn without the texture.
constexpr float kSolidPixels = 128.0f * 128.0f;

}  // namespace

void UiLayer::Begin() {
  open_ = true;
  vertices_.clear();
  batches_.clear();
}

void UiLayer::Flush(const Rect& viewport) {
  if (!open_) return;
  pictures_.UploadStaged();
  if (batches_.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
             static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Pixels from the viewport's bottom left to clip space.
  float rowX[3] = {2.0f / viewport.width, 0.0f, -1.0f};
  float rowY[3] = {0.0f, 2.0f / viewport.height, -1.0f};
  if (programs_.solid.id != 0) {
    glUseProgram(programs_.solid.id);
    QuadBatch::SetRows(programs_.solid, rowX, rowY);
  }
  glUseProgram(programs_.quad.id);
  QuadBatch::SetRows(programs_.quad, rowX, rowY);
  bool solid = false;
  batch_.Bind();
  glActiveTexture(GL_TEXTURE0);
  constexpr std::size_t kReach = static_cast<std::size_t>(kMaxQuadsPerDraw) * 4;
  // One upload for the whole UI when the indices reach it all; each batch draws its part.
  const bool together = vertices_.size() <= kReach;
  glBindBuffer(GL_ARRAY_BUFFER, batch_.VertexBuffer());
  if (together) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
  }
  for (const Batch& b : batches_) {
    if (!together) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.count * sizeof(Vertex)), &vertices_[b.first],
                   GL_STREAM_DRAW);
    }
    if (b.solid != solid) {
      solid = b.solid;
      glUseProgram(solid ? programs_.solid.id : programs_.quad.id);
    }
    const std::size_t firstIndex = together ? b.first / 4 * 6 : 0;
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count / 4 * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstIndex * sizeof(std::uint16_t)));
    ++stats_.drawCalls;
  }
}

void UiLayer::DrawImage(const UIImageDraw& image) {
  if (!open_) Begin();
  Rect r = image.rect;
  if (!(r.width > 0.0f) || !(r.height > 0.0f) || image.color.a <= 0.0f) return;
  std::uint32_t rgba = PackPremultiplied(image.color);
  if (image.sprite == nullptr) {
    const Region& white = pictures_.White();
    AddQuad(white, r.x, r.y, r.x + r.width, r.y + r.height, white.u0, white.v1, white.u1, white.v0, rgba,
            true);
    return;
  }
  const Sprite& s = *image.sprite;
  bool sliced = image.sliced && (s.border[0] + s.border[1] + s.border[2] + s.border[3]) > 0.0f;
  float bs = std::isfinite(image.borderScale) && image.borderScale > 0.0f ? image.borderScale : 1.0f;
  float wantH = sliced ? s.pixelSize.y * bs : r.height;
  float wantW = sliced ? s.pixelSize.x * bs : r.width;
  // A sliced picture keeps its border: the slices are measured on the whole picture.
  Region reg = pictures_.SpriteRegion(s, wantW, wantH, !sliced);
  if (reg.texture == 0) return;
  if (!sliced) {
    AddQuad(reg, r.x + r.width * reg.x0, r.y + r.height * reg.y0, r.x + r.width * reg.x1,
            r.y + r.height * reg.y1, reg.u0, reg.v1, reg.u1, reg.v0, rgba);
    return;
  }
  // 9-slice: corners keep their size, edges stretch one way, the middle both.
  float l = s.border[0] * bs, b = s.border[1] * bs, rt = s.border[2] * bs, t = s.border[3] * bs;
  float fitX = (l + rt) > r.width ? r.width / (l + rt) : 1.0f;
  float fitY = (b + t) > r.height ? r.height / (b + t) : 1.0f;
  l *= fitX;
  rt *= fitX;
  b *= fitY;
  t *= fitY;
  float xs[4] = {r.x, r.x + l, r.x + r.width - rt, r.x + r.width};
  float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
  float du = reg.u1 - reg.u0, dv = reg.v1 - reg.v0;
  float us[4] = {reg.u0, reg.u0 + du * s.border[0] / s.pixelSize.x, reg.u1 - du * s.border[2] / s.pixelSize.x,
                 reg.u1};
  // v grows downward in the texture while y grows upward on screen.
  float vs[4] = {reg.v1, reg.v1 - dv * s.border[1] / s.pixelSize.y, reg.v0 + dv * s.border[3] / s.pixelSize.y,
                 reg.v0};
  for (int yi = 0; yi < 3; ++yi) {
    for (int xi = 0; xi < 3; ++xi) {
      if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
      AddQuad(reg, xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi], us[xi + 1], vs[yi + 1], rgba);
    }
  }
}

bool UiLayer::CoversViewport(const UIImageDraw& image, const Rect& viewport) {
  const Rect& r = image.rect;
  if (image.sliced || (PackPremultiplied(image.color) >> 24) != 255 || r.x > 0.0f || r.y > 0.0f ||
      r.x + r.width < viewport.width || r.y + r.height < viewport.height) {
    return false;
  }
  if (image.sprite == nullptr) return true;  // a solid rectangle
  // The region DrawUIImage will draw, made now if it is new; it must cover its whole rectangle.
  const Region reg = pictures_.SpriteRegion(*image.sprite, r.width, r.height);
  return reg.texture != 0 && reg.opaque && reg.x0 == 0.0f && reg.y0 == 0.0f && reg.x1 == 1.0f &&
         reg.y1 == 1.0f;
}

void UiLayer::AddQuad(const Region& reg, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, std::uint32_t rgba, bool solidColour) {
  constexpr std::size_t kReach = static_cast<std::size_t>(kMaxQuadsPerDraw) * 4;
  // A large rectangle of one colour (a dimmer over the screen) is drawn without the texture; a
  // small one stays in the batch around it rather than costing a draw of its own.
  const bool solid = solidColour && programs_.solid.id != 0 && (x1 - x0) * (y1 - y0) >= kSolidPixels;
  if (batches_.empty() || reg.texture != batches_.back().texture || solid != batches_.back().solid ||
      batches_.back().count >= kReach) {
    batches_.push_back({reg.texture, vertices_.size(), 0, solid});
  }
  vertices_.push_back({x0, y0, u0, v0, rgba});
  vertices_.push_back({x1, y0, u1, v0, rgba});
  vertices_.push_back({x0, y1, u0, v1, rgba});
  vertices_.push_back({x1, y1, u1, v1, rgba});
  batches_.back().count += 4;
}

}  // namespace platform::gl
