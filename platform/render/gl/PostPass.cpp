// The post pass: the bloom steps at a quarter size, then the composite through the program of
// the effects in use, or the bloom alone added over a copy of the world.
#include "platform/render/gl/PostPass.h"

#include <algorithm>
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
  glUseProgram(program.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.texture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bloom ? bloomA_.texture : scene.texture);
  glUniform1f(program.Uniform("uBloomIntensity"), bloom ? post.bloomIntensity : 0.0f);
  glUniform1f(program.Uniform("uHue"), post.hueShift * std::numbers::pi_v<float> / 180.0f);
  glUniform1f(program.Uniform("uSaturation"), 1.0f + post.saturation / 100.0f);
  glUniform1f(program.Uniform("uExposure"), std::exp2(post.postExposure));
  const float fringe = ChromaticFringe(post.chromaticAberration) * std::min(viewport.width, viewport.height);
  glUniform2f(program.Uniform("uFringe"), fringe / viewport.width, fringe / viewport.height);
  glUniform1f(program.Uniform("uDistortion"), post.lensDistortion);
  glUniform1f(program.Uniform("uVignette"), post.vignetteIntensity);
  glUniform1f(program.Uniform("uVignetteSmooth"), post.vignetteSmoothness);
  glUniform3f(program.Uniform("uVignetteColor"), post.vignetteColor.r, post.vignetteColor.g,
              post.vignetteColor.b);
  batch_.Fullscreen();
  glActiveTexture(GL_TEXTURE0);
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
