// The GL ES 3.0 backend: the frame's order over the pieces of this folder, each owning one
// concern: the quad batch, the programs, the pictures and their atlas, the interface's layer and
// its text, the still layer with the occlusion pass, the post pass and the read-back. The world
// is drawn into a target at the render scale (its masks through the stencil), then into the
// viewport, directly or through the post pass, and the interface over it at the frame's end.
#include "platform/render/gl/GlBackend.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/CacheWarmUp.h"
#include "platform/render/gl/Pictures.h"
#include "platform/render/gl/PostPass.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/QuadBatch.h"
#include "platform/render/gl/ReadBack.h"
#include "platform/render/gl/Region.h"
#include "platform/render/gl/StillLayer.h"
#include "platform/render/gl/Target.h"
#include "platform/render/gl/Text.h"
#include "platform/render/gl/UiLayer.h"

namespace platform {

namespace {

class GlBackendImpl final : public GlRenderBackend {
 public:
  GlBackendImpl(SDL_Window* window, int w, int h, Log* log, ResourceStore* resources,
                const std::filesystem::path& programCache)
      : window_(window), log_(log), resources_(resources), programs_(programCache, log, stats_) {
    Resize(w, h);
  }

  ~GlBackendImpl() override {
    pictures_.Cache().Flush();
    text_.Cache().Flush();
    programs_.FlushCache();
    // A launch of a single frame (a screenshot) still leaves the list for the next one.
    if (framesShown_ > 0) {
      pictures_.Cache().FirstFrameDone();
      text_.Cache().FirstFrameDone();
    }
    scene_.Release();
  }

  bool Start(SDL_Window* window, int drawableWidth, int drawableHeight) override {
    window_ = window;
    Resize(drawableWidth, drawableHeight);
    return Init();
  }

  bool Init() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::strstr(version, "OpenGL ES 3") == nullptr) {
      Write(std::string("GL backend: needs an OpenGL ES 3 context, got ") + (version ? version : "none"));
      return false;
    }
    GLint maxTexture = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    pictures_.SetMaxTexture(std::min(maxTexture, 4096));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    programs_.Start(std::string(renderer != nullptr ? renderer : "") + '\n' + version);
    // Only the sprite program is needed for every frame. The others are linked on their first
    // use: a software driver spends a good part of the start-up compiling them, and most
    // screens never draw a mask or a post pass.
    if (!programs_.Ready(programs_.quad)) return false;
    batch_.Start();
    ResetAtlas();
    text_.Start();
    return true;
  }

  // --- RenderBackend ---

  Vec2 ViewportSize() const override { return {viewport_.width, viewport_.height}; }
  const char* Name() const override { return "gles3"; }
  const GlFrameStats& LastFrameStats() const override { return lastStats_; }
  void SetSpriteTrimming(bool on) override {
    if (pictures_.SetTrimming(on)) still_.Forget();
  }
  void SetOcclusion(bool on) override { still_.SetOcclusion(on); }
  void SetStillSharing(bool on) override { still_.SetSharing(on); }
  void SetRasterCache(const std::filesystem::path& dir) override { pictures_.SetCache(dir); }
  void SetGlyphCache(const std::filesystem::path& dir) override { text_.SetCache(dir); }
  void TakeWarmUp(std::shared_ptr<GlCacheWarmUp> warmUp) override {
    if (!warmUp) return;
    RasterCache& pictures = pictures_.Cache();
    if (pictures.Enabled() && warmUp->spriteDir == pictures.Dir() && warmUp->pictures.valid())
      pictures.Prefetch(std::move(warmUp->pictures));
    text_.TakeWarmUp(std::move(warmUp));
  }

  void Resize(int w, int h) override {
    drawableW_ = std::max(1, w);
    drawableH_ = std::max(1, h);
    if (!customViewport_) viewport_ = {0, 0, static_cast<float>(drawableW_), static_cast<float>(drawableH_)};
  }

  void SetViewport(Rect v) override {
    customViewport_ = true;
    viewport_ = {std::round(v.x), std::round(v.y), std::max(1.0f, std::round(v.width)),
                 std::max(1.0f, std::round(v.height))};
  }

  void SetTiming(bool on) override { timing_ = on; }
  double PostSeconds() const override { return postSeconds_; }

  void DrawWorld(const RenderFrame& frame) override {
    stats_ = {};
    postSeconds_ = 0.0;
    // What the last frame rasterised or linked goes to disk now, not while that frame was drawn.
    pictures_.Cache().Flush();
    text_.Cache().Flush();
    programs_.FlushCache();
    if (framesShown_ == 1) {
      pictures_.Cache().FirstFrameDone();
      text_.Cache().FirstFrameDone();
    }
    if (framesShown_ > 0) programs_.PrelinkOne();
    if (pictures_.ResetDue()) ResetAtlas();
    const int vw = static_cast<int>(viewport_.width);
    const int vh = static_cast<int>(viewport_.height);
    const TargetSize target = WorldTargetSize(vw, vh, frame.renderScale);
    const int sw = target.width, sh = target.height;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    if (!frame.hasCamera && !frame.post.enabled) {
      // No camera and no post pass: the world is plain black, the same as the bars, so the
      // window's clear is the whole of it. Going round the world target spares its scaling
      // blit, which a software driver compiles a shader for on the first frame of a menu.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDisable(GL_STENCIL_TEST);
      glViewport(0, 0, drawableW_, drawableH_);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      ui_.Begin();
      return;
    }
    if (!scene_.Ensure(sw, sh, true)) {
      Write("GL backend: the world target is incomplete");
    }

    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(0, 0, sw, sh);
    Color bg = frame.hasCamera ? frame.camera.background : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (frame.hasCamera)
      DrawSprites(frame, static_cast<float>(sh), static_cast<float>(sw) / static_cast<float>(sh));

    // The default framebuffer: bars around the viewport are black.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_STENCIL_TEST);
    glViewport(0, 0, drawableW_, drawableH_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A post program that cannot be built leaves the world unprocessed rather than black.
    if (frame.post.enabled && programs_.Ready(programs_.posts[gl::PostPass::Bits(frame.post)])) {
      if (timing_) glFinish();  // the world is drawn: what follows is the post pass alone
      const auto postStart = std::chrono::steady_clock::now();
      post_.Draw(frame.post, programs_.posts[gl::PostPass::Bits(frame.post)], scene_, viewport_);
      if (timing_) {
        glFinish();
        postSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - postStart).count();
      }
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, sw, sh, static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
                        static_cast<GLint>(viewport_.x) + vw, static_cast<GLint>(viewport_.y) + vh,
                        GL_COLOR_BUFFER_BIT, sw == vw && sh == vh ? GL_NEAREST : GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ui_.Begin();
  }

  void EndFrame() override {
    ++framesShown_;
    // The pictures' scratch holds the largest one ever drawn (a backdrop is 2.4 MB); it is given
    // back once the frame is done, as new pictures are rare after a scene's first frame.
    pictures_.ReleaseScratch();
    ui_.Flush(viewport_);
    glBindVertexArray(0);
    lastStats_ = stats_;
    lastStats_.textureUploads = pictures_.TakeUploads();
    ui_.Close();
  }

  bool SaveScreenshot(const std::filesystem::path& file) override {
    return gl::SaveScreenshot(drawableW_, drawableH_, file, log_);
  }

  // --- UIPainter ---

  void DrawUIImage(const UIImageDraw& image) override { ui_.DrawImage(image); }
  void DrawUIText(const UITextDraw& text) override { text_.Draw(text, ui_); }
  bool CoversViewport(const UIImageDraw& image) override { return ui_.CoversViewport(image, viewport_); }
  Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) override {
    return text_.Measure(text, pixelSize, bold);
  }

 private:
  void Write(const std::string& line) {
    if (log_ != nullptr) log_->Write(line);
  }

  // A fresh atlas: what was kept of pictures and glyphs placed in the old one is forgotten
  // (texture names come back after deletion: a kept key could match a different picture).
  void ResetAtlas() {
    still_.Forget();
    pictures_.Reset();
    text_.ForgetGlyphs();
  }

  void SetStencilFor(SpriteMaskInteraction m, bool anyMask) {
    if (m == SpriteMaskInteraction::None || !anyMask) {
      // Without any mask, "visible inside" shows nothing and "visible outside" everything.
      if (m == SpriteMaskInteraction::VisibleInsideMask) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NEVER, 1, 0xFF);
      } else {
        glDisable(GL_STENCIL_TEST);
      }
      return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0x00);
    glStencilFunc(m == SpriteMaskInteraction::VisibleInsideMask ? GL_EQUAL : GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }

  void DrawSprites(const RenderFrame& frame, float targetH, float aspect) {
    const CameraView& cam = frame.camera;
    float size =
        std::isfinite(cam.orthographicSize) && cam.orthographicSize > 1e-4f ? cam.orthographicSize : 5.0f;
    float r = -cam.rotation * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    float sx = 1.0f / (size * aspect), sy = 1.0f / size;
    // clip = S · R(−θ) · (world − camera)
    float rowX[3] = {c * sx, -s * sx, -(c * cam.position.x - s * cam.position.y) * sx};
    float rowY[3] = {s * sy, c * sy, -(s * cam.position.x + c * cam.position.y) * sy};
    float pixelsPerUnit = targetH / (2.0f * size);

    // Every picture of the frame first, so that they go up together before the first draw.
    regions_.clear();
    for (const MaskDraw& m : frame.masks) {
      regions_.push_back(pictures_.SpriteRegion(*m.sprite, m.quad.axisX.Length() * pixelsPerUnit,
                                                m.quad.axisY.Length() * pixelsPerUnit));
    }
    pictures_.SetWorld(true);
    for (const SpriteDraw& d : frame.sprites) {
      regions_.push_back(pictures_.SpriteRegion(*d.sprite, d.quad.axisX.Length() * pixelsPerUnit,
                                                d.quad.axisY.Length() * pixelsPerUnit));
    }
    pictures_.SetWorld(false);
    pictures_.UploadStaged();
    const gl::Region* region = regions_.data();

    batch_.Bind();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const std::size_t still = still_.Draw(frame, regions_.data() + frame.masks.size(), scene_, rowX, rowY);

    // The masks write the stencil for the sprites drawn inside or outside them; when the frame has
    // none of those (the robot's glow is off most of a run), nothing would read it.
    bool masked = false;
    for (std::size_t i = still; i < frame.sprites.size() && !masked; ++i)
      masked = frame.sprites[i].mask != SpriteMaskInteraction::None;
    bool anyMask = false;
    if (masked && !frame.masks.empty() && programs_.Ready(programs_.mask)) {
      glUseProgram(programs_.mask.id);
      gl::QuadBatch::SetRows(programs_.mask, rowX, rowY);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glEnable(GL_STENCIL_TEST);
      glStencilMask(0xFF);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      for (const MaskDraw& m : frame.masks) {
        const gl::Region& reg = *region++;
        if (reg.texture == 0) continue;
        glUniform1f(programs_.mask.Uniform("uCutoff"), std::clamp(m.alphaCutoff, 0.0f, 1.0f));
        batch_.Push(m.quad, reg, gl::kWhite);
        batch_.Flush(reg.texture);
        anyMask = true;
      }
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    region = regions_.data() + frame.masks.size() + still;

    const bool occlude = still_.DrawOcclusion(frame, regions_.data() + frame.masks.size(), still,
                                              pixelsPerUnit, scene_, rowX, rowY);
    still_.Copy(still, frame.sprites.size(), occlude, scene_);
    // The rasteriser starts on the cores and the still bottom while the sprites are handed over.
    if (occlude) glFlush();
    // Sprites in plain white draw with the texture alone, where that program is linked.
    const bool plain = programs_.plain.id != 0;
    if (plain) {
      glUseProgram(programs_.plain.id);
      gl::QuadBatch::SetRows(programs_.plain, rowX, rowY);
    }
    glUseProgram(programs_.quad.id);
    gl::QuadBatch::SetRows(programs_.quad, rowX, rowY);
    bool batchTinted = true;
    GLuint batchTexture = 0;
    auto batchMask = SpriteMaskInteraction::None;
    SetStencilFor(batchMask, anyMask);
    for (std::size_t i = still; i < frame.sprites.size(); ++i) {
      const SpriteDraw& d = frame.sprites[i];
      const gl::Region& reg = *region++;
      if (reg.texture == 0) continue;
      const std::uint32_t rgba = gl::PackPremultiplied(d.color);
      const bool tinted = !plain || rgba != gl::kWhite;
      bool full = batch_.Full();
      if (reg.texture != batchTexture || d.mask != batchMask || tinted != batchTinted || full) {
        batch_.Flush(batchTexture);
        batchTexture = reg.texture;
        if (d.mask != batchMask) {
          batchMask = d.mask;
          SetStencilFor(batchMask, anyMask);
        }
        if (tinted != batchTinted) {
          batchTinted = tinted;
          glUseProgram(tinted ? programs_.quad.id : programs_.plain.id);
        }
      }
      batch_.Push(d.quad, reg, rgba, occlude ? gl::QuadBatch::DepthOf(i, frame.sprites.size()) : 0.0f);
      ++stats_.spritesDrawn;
      stats_.worldPixels += static_cast<double>(gl::Area(d.quad) * (reg.x1 - reg.x0) * (reg.y1 - reg.y0) *
                                                pixelsPerUnit * pixelsPerUnit);
    }
    batch_.Flush(batchTexture);
    glDisable(GL_STENCIL_TEST);
    if (occlude) {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
    }
  }

  SDL_Window* window_;
  Log* log_;
  ResourceStore* resources_;
  int drawableW_ = 1, drawableH_ = 1;
  Rect viewport_{0, 0, 1, 1};
  bool customViewport_ = false;
  GlFrameStats stats_;
  GlFrameStats lastStats_;

  // The pieces, each after those it draws with.
  gl::QuadBatch batch_{stats_};
  gl::Programs programs_;
  gl::Pictures pictures_{log_, stats_};
  gl::UiLayer ui_{batch_, programs_, pictures_, stats_};
  gl::Text text_{log_, pictures_};
  gl::StillLayer still_{batch_, programs_, stats_};
  gl::PostPass post_{batch_, programs_, stats_};

  gl::Target scene_;                 // the world at the render scale
  std::vector<gl::Region> regions_;  // of the frame's masks and sprites, in drawing order
  std::uint64_t framesShown_ = 0;
  bool timing_ = false;
  double postSeconds_ = 0.0;
};

}  // namespace

void PrepareGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::shared_ptr<GlCacheWarmUp> WarmUpGlCaches(const std::filesystem::path& spriteCache,
                                              const std::filesystem::path& glyphCache) {
  auto warmUp = std::make_shared<GlCacheWarmUp>();
  warmUp->spriteDir = spriteCache;
  warmUp->glyphDir = glyphCache;
  if (!spriteCache.empty()) {
    warmUp->pictures = StartWork([dir = spriteCache] { return RasterCache::ReadFirstFrame(dir); });
  }
  if (!glyphCache.empty()) {
    warmUp->glyphs = StartWork([dir = glyphCache, seed = gl::GlyphSeed()] {
      GlCacheWarmUp::Glyphs g;
      g.fonts = gl::FontKeys(seed);
      g.faces = GlyphCache::ReadFirstFrame(dir, {g.fonts[0], g.fonts[1]});
      return g;
    });
  }
  return warmUp;
}

std::unique_ptr<GlRenderBackend> CreateGlBackend(SDL_Window* window, int drawableWidth, int drawableHeight,
                                                 Log* log, ResourceStore* resources,
                                                 const std::filesystem::path& programCache) {
  auto backend =
      std::make_unique<GlBackendImpl>(window, drawableWidth, drawableHeight, log, resources, programCache);
  if (!backend->Init()) return nullptr;
  return backend;
}

std::unique_ptr<GlRenderBackend> CreateUnstartedGlBackend(Log* log, ResourceStore* resources,
                                                          const std::filesystem::path& programCache) {
  return std::make_unique<GlBackendImpl>(nullptr, 1, 1, log, resources, programCache);
}

}  // namespace platform
