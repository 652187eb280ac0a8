// The post pass: the bloom steps at a quarter size, then the composite through the program of
// the effects in use, or the bloom alone added over a copy of the world.
#include "platform/render/gl/PostPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/render/RenderSettings.h"

namespace platform::gl {

unsigned PostPass::Bits(const PostProcessSettings& post) {
  unsigned bits = 0;
  if (post.bloomIntensity > 0.0f) bits |= kPostBloom;
  if (ChromaticFringe(post.chromaticAberration) > 0.0f) bits |= kPostAberration;
  if (post.lensDistortion != 0.0f) bits |= kPostDistortion;
  if (post.hueShift != 0.0f || post.saturation != 0.0f || post.postExposure != 0.0f) bits |= kPostColor;
  if (post.vignetteIntensity > 0.0f) bits |= kPostVignette;
  return bits;
}

std::array<float, 9> PostPass::ColourGrade(const PostProcessSettings& post) {
  // The hue turns about the grey axis (Rodrigues' rotation), the saturation mixes each colour
  // with its luma, and the exposure scales all three: each is linear, so their product is too.
  const float a = post.hueShift * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(a), s = std::sin(a), k = 0.57735026f;
  const float kk = k * k * (1.0f - c), ks = k * s;
  const float hue[3][3] = {
      {c + kk, kk - ks, kk + ks}, {kk + ks, c + kk, kk - ks}, {kk - ks, kk + ks, c + kk}};
  const float sat = 1.0f + post.saturation / 100.0f;
  const float luma[3] = {0.2126f, 0.7152f, 0.0722f};
  const float exposure = std::exp2(post.postExposure);
  std::array<float, 9> m{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      float v = 0.0f;
      for (int j = 0; j < 3; ++j) v += ((row == j ? sat : 0.0f) + (1.0f - sat) * luma[j]) * hue[j][col];
      m[static_cast<std::size_t>(col * 3 + row)] = v * exposure;  // column by column, as GL reads it
    }
  }
  return m;
}

void PostPass::Draw(const PostProcessSettings& post, Program& program, const Target& scene,
                    const Rect& viewport) {
  stats_.postPass = true;
  stats_.postEffects = Bits(post);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  bool bloom = (stats_.postEffects & kPostBloom) != 0 && programs_.Ready(programs_.bright) &&
               programs_.Ready(programs_.blur);
  if (bloom) {
    // Bloom at a quarter of the world target: cheap, and the blur reaches further.
    int bw = std::max(1, scene.width / 4), bh = std::max(1, scene.height / 4);
    bloomA_.Ensure(bw, bh, false);
    bloomB_.Ensure(bw, bh, false);
    glViewport(0, 0, bw, bh);
    glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
    glUseProgram(programs_.bright.id);
    glUniform1f(programs_.bright.Uniform("uThreshold"), post.bloomThreshold);
    glBindTexture(GL_TEXTURE_2D, scene.texture);
    batch_.Fullscreen();
    glUseProgram(programs_.blur.id);
    float spread = 0.5f + post.bloomScatter;
    glBindFramebuffer(GL_FRAMEBUFFER, bloomB_.fbo);
    glUniform2f(programs_.blur.Uniform("uStep"), spread / bw, 0.0f);
    glBindTexture(GL_TEXTURE_2D, bloomA_.texture);
    batch_.Fullscreen();
    glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
    glUniform2f(programs_.blur.Uniform("uStep"), 0.0f, spread / bh);
    glBindTexture(GL_TEXTURE_2D, bloomB_.texture);
    batch_.Fullscreen();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
             static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
  if (bloom && stats_.postEffects == kPostBloom && programs_.bloomAdd.id != 0) {
    AddBloomOverCopy(post.bloomIntensity, scene, viewport);
    return;
  }
  // A world target smaller than the viewport (the render scale) has the effects worked out at its
  // own size, and the result is scaled up as the world alone would be: a quarter of the pixels at
  // the default scale, for the same picture but for the rounding of the scaling.
  const bool atWorldSize =
      (scene.width < static_cast<int>(viewport.width) || scene.height < static_cast<int>(viewport.height)) &&
      graded_.Ensure(scene.width, scene.height, false);
  if (atWorldSize) {
    glBindFramebuffer(GL_FRAMEBUFFER, graded_.fbo);
    glViewport(0, 0, scene.width, scene.height);
  }
  stats_.postAtWorldSize = atWorldSize;
  glUseProgram(program.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.texture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bloom ? bloomA_.texture : scene.texture);
  glUniform1f(program.Uniform("uBloomIntensity"), bloom ? post.bloomIntensity : 0.0f);
  if ((stats_.postEffects & kPostColor) != 0) {
    const std::array<float, 9> grade = ColourGrade(post);
    glUniformMatrix3fv(program.Uniform("uGrade"), 1, GL_FALSE, grade.data());
  }
  const float fringe = ChromaticFringe(post.chromaticAberration) * std::min(viewport.width, viewport.height);
  glUniform2f(program.Uniform("uFringe"), fringe / viewport.width, fringe / viewport.height);
  glUniform1f(program.Uniform("uDistortion"), post.lensDistortion);
  glUniform1f(program.Uniform("uVignette"), post.vignetteIntensity);
  glUniform1f(program.Uniform("uVignetteSmooth"), post.vignetteSmoothness);
  glUniform3f(program.Uniform("uVignetteColor"), post.vignetteColor.r, post.vignetteColor.g,
              post.vignetteColor.b);
  batch_.Fullscreen();
  glActiveTexture(GL_TEXTURE0);
  if (atWorldSize) {
    const int vx = static_cast<int>(viewport.x), vy = static_cast<int>(viewport.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, graded_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scene.width, scene.height, vx, vy, vx + static_cast<int>(viewport.width),
                      vy + static_cast<int>(viewport.height), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(vx, vy, static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
  }
}

void PostPass::AddBloomOverCopy(float intensity, const Target& scene, const Rect& viewport) {
  stats_.bloomOverCopy = true;
  const int vx = static_cast<int>(viewport.x), vy = static_cast<int>(viewport.y);
  const int vw = static_cast<int>(viewport.width), vh = static_cast<int>(viewport.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, scene.width, scene.height, vx, vy, vx + vw, vy + vh, GL_COLOR_BUFFER_BIT,
                    scene.width == vw && scene.height == vh ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const float w = viewport.width, h = viewport.height;
  const float pixelX[3] = {2.0f / w, 0.0f, -1.0f}, pixelY[3] = {0.0f, 2.0f / h, -1.0f};
  glUseProgram(programs_.bloomAdd.id);
  QuadBatch::SetRows(programs_.bloomAdd, pixelX, pixelY);
  glUniform1f(programs_.bloomAdd.Uniform("uIntensity"), intensity);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  batch_.Bind();
  batch_.PushRect(w, h, 1, 1);
  batch_.Flush(bloomA_.texture);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
}

}  // namespace platform::gl
