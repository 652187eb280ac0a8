// The still layer and the occlusion pass: what of the world need not be shaded again.
#include "platform/render/gl/StillLayer.h"

namespace platform::gl {

namespace {

// Above this much overdraw the world's opaque cores go into the depth buffer first (see
// DrawOcclusion); below it the pass would cost more than it spares.
constexpr double kOcclusionOverdraw = 2.0;
// Opaque cores smaller than this on screen (in pixels) are left out of the occlusion pass.
constexpr float kMinCorePixels = 16.0f * 16.0f;

}  // namespace

std::size_t StillLayer::Draw(const RenderFrame& frame, const Region* regions, const Target& scene,
                             const float rowX[3], const float rowY[3]) {
  if (!shareStill_) return 0;
  const std::size_t n = std::min(frame.sprites.size(), kStillReach);
  keys_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const SpriteDraw& d = frame.sprites[i];
    const Region& r = regions[i];
    keys_.push_back({d.sprite->id, d.quad.origin, d.quad.axisX, d.quad.axisY, PackPremultiplied(d.color),
                     r.texture, r.u0, r.v0, r.u1, r.v1});
    if (d.mask != SpriteMaskInteraction::None) {
      keys_.back().texture = ~0u;  // never still: it depends on the stencil
    }
  }
  auto leading = [&](const std::vector<StillKey>& other) {
    std::size_t k = 0;
    while (k < keys_.size() && k < other.size() && keys_[k] == other[k] && keys_[k].texture != ~0u) ++k;
    return k;
  };
  StillView view{};
  std::copy(rowX, rowX + 3, view.rowX);
  std::copy(rowY, rowY + 3, view.rowY);
  view.background = frame.camera.background;
  view.width = scene.width;
  view.height = scene.height;
  std::size_t still = 0;
  if (!stillKeys_.empty() && view == stillView_ && leading(stillKeys_) == stillKeys_.size()) {
    still = stillKeys_.size();
  } else {
    stillKeys_.clear();
    const std::size_t steady = view == stillView_ ? leading(lastKeys_) : 0;
    // Two or more sprites: one alone is drawn as cheaply as it is copied.
    if (steady >= 2 && still_.Ensure(scene.width, scene.height, false)) {
      glBindFramebuffer(GL_FRAMEBUFFER, still_.fbo);
      glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glUseProgram(programs_.quad.id);
      QuadBatch::SetRows(programs_.quad, rowX, rowY);
      GLuint batchTexture = 0;
      for (std::size_t i = 0; i < steady; ++i) {
        const Region& reg = regions[i];
        if (reg.texture == 0) continue;
        if (reg.texture != batchTexture || batch_.Full()) {
          batch_.Flush(batchTexture);
          batchTexture = reg.texture;
        }
        batch_.Push(frame.sprites[i].quad, reg, keys_[i].rgba);
      }
      batch_.Flush(batchTexture);
      stillKeys_.assign(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(steady));
      still = steady;
    }
  }
  stillView_ = view;
  lastKeys_.swap(keys_);
  glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
  return still;
}

void StillLayer::Copy(std::size_t still, std::size_t count, bool occlude, const Target& scene) {
  if (still == 0) return;
  stats_.spritesStill = static_cast<int>(still);
  stats_.spritesDrawn += static_cast<int>(still);
  stats_.worldPixels += static_cast<double>(scene.width) * scene.height;
  if (!occlude || programs_.copy.id == 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.fbo);
    glBlitFramebuffer(0, 0, still_.width, still_.height, 0, 0, scene.width, scene.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    return;
  }
  // The target's pixels to clip space; the copy replaces what is there, as the blit does.
  const float w = static_cast<float>(scene.width), h = static_cast<float>(scene.height);
  const float pixelX[3] = {2.0f / w, 0.0f, -1.0f}, pixelY[3] = {0.0f, 2.0f / h, -1.0f};
  glUseProgram(programs_.copy.id);
  QuadBatch::SetRows(programs_.copy, pixelX, pixelY);
  glDisable(GL_BLEND);
  const float z = QuadBatch::DepthOf(still - 1, count);
  batch_.PushRect(w, h, 0, 0, z);
  batch_.Flush(still_.texture);
  glEnable(GL_BLEND);
}

bool StillLayer::DrawOcclusion(const RenderFrame& frame, const Region* regions, std::size_t still,
                               float pixelsPerUnit, const Target& scene, const float rowX[3],
                               const float rowY[3]) {
  if (!occlude_ || programs_.depth.id == 0 || scene.depthStencil == 0) return false;
  double covered = 0;
  for (std::size_t i = still; i < frame.sprites.size(); ++i) {
    const SpriteDraw& d = frame.sprites[i];
    const Region& reg = regions[i];
    covered += static_cast<double>(Area(d.quad) * (reg.x1 - reg.x0) * (reg.y1 - reg.y0));
  }
  covered *= static_cast<double>(pixelsPerUnit) * pixelsPerUnit;
  if (covered < kOcclusionOverdraw * scene.width * scene.height) return false;
  for (std::size_t i = frame.sprites.size(); i-- > still;) {
    const SpriteDraw& d = frame.sprites[i];
    const Region& reg = regions[i];
    if (reg.texture == 0 || !reg.HasCore() || d.mask != SpriteMaskInteraction::None ||
        (PackPremultiplied(d.color) >> 24) != 0xFFu) {
      continue;
    }
    // A small core hides too little to pay for its two triangles.
    const float corePixels =
        Area(d.quad) * (reg.cx1 - reg.cx0) * (reg.cy1 - reg.cy0) * pixelsPerUnit * pixelsPerUnit;
    if (corePixels < kMinCorePixels) continue;
    if (batch_.Full()) batch_.Flush(0);
    if (batch_.Empty()) {
      glUseProgram(programs_.depth.id);
      QuadBatch::SetRows(programs_.depth, rowX, rowY);
      glDisable(GL_STENCIL_TEST);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      glDepthMask(GL_TRUE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    Region core = reg;
    core.x0 = reg.cx0;
    core.y0 = reg.cy0;
    core.x1 = reg.cx1;
    core.y1 = reg.cy1;
    batch_.Push(d.quad, core, kWhite, QuadBatch::DepthOf(i, frame.sprites.size()));
    ++stats_.spritesOccluding;
  }
  if (stats_.spritesOccluding == 0) return false;
  batch_.Flush(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  return true;
}

}  // namespace platform::gl
