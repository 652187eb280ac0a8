// Gathering the world for the backend, the render settings, and the render asset loaders.
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/PostProcess.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Video.h"

namespace platform {

// The NaN test has to come before the clamp: both comparisons inside std::clamp are false for NaN,
// so it would be stored as the scale. Infinities need no such test and end at 0.1 or 1. The log is
// reached only through a current engine, so the call also works before one exists.
void RenderSettings::SetRenderScale(float scale) {
  if (std::isnan(scale)) {
    if (Engine::HasCurrent()) {
      Engine::Current().log.Write("render scale: not a number, keeping " + std::to_string(renderScale_));
    }
    return;
  }
  renderScale_ = std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

// Works on the short and long sides rather than width and height, so both orientations give the
// same result turned round. The tighter of the two limits wins: 1080 x 2400 at 0.5 allows 540/1080
// = 0.5 and 960/2400 = 0.4, so fit is 0.4 and the result 432 x 960.
TargetSize WorldTargetSize(int width, int height, float renderScale) {
  const int w = std::max(1, width), h = std::max(1, height);
  const float scale = std::isnan(renderScale) ? RenderSettings::kMaxRenderScale
                                              : std::clamp(renderScale, RenderSettings::kMinRenderScale,
                                                           RenderSettings::kMaxRenderScale);
  const bool portrait = h >= w;
  const float shortSide = static_cast<float>(portrait ? w : h),
              longSide = static_cast<float>(portrait ? h : w);
  const float fit = std::min({1.0f, static_cast<float>(kReferenceWidth) * scale / shortSide,
                              static_cast<float>(kReferenceHeight) * scale / longSide});
  // Returns the whole-number size untouched, without a trip through float and rounding.
  if (fit >= 1.0f) return {w, h};
  // A very long, thin viewport can round its short side to 0, hence the floor of 1 on each side.
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * fit))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * fit)))};
}

void RegisterRenderLoaders(ResourceStore& store) {
  store.RegisterLoader<Sprite>(
      ".svg", [](const std::filesystem::path& f, std::string& err) { return LoadSpriteFile(f, err); });
  store.RegisterLoader<AnimatorController>(".json", [](const std::filesystem::path& f, std::string& err) {
    return LoadAnimatorControllerFile(f, err);
  });
  store.RegisterLoader<VideoClip>(
      ".json", [](const std::filesystem::path& f, std::string& err) { return LoadVideoClipFile(f, err); });
}

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(std::move(backend)), settings_(std::make_shared<RenderSettings>()) {
  // A null backend means a headless run. The other methods use backend_ without checking it, so it
  // must be set here.
  if (!backend_) backend_ = std::make_unique<NullRenderBackend>();
}

RenderSystem::~RenderSystem() = default;

// The RenderSettings service is the same object as settings_, so a scale set through the service
// is picked up by the next BuildFrame. AddSystem gets a bare pointer, so the system has to stay
// alive for as long as the engine may call it.
std::shared_ptr<RenderSystem> RenderSystem::Install(Engine& engine, std::unique_ptr<RenderBackend> backend) {
  auto system = std::make_shared<RenderSystem>(engine, std::move(backend));
  RegisterRenderLoaders(engine.resources);
  engine.SetService<RenderSettings>(system->settings_);
  engine.SetService<RenderSystem>(system);
  engine.AddSystem(system.get());
  return system;
}

// The list holds plain pointers that are called during rendering, so an overlay must be removed
// before it is destroyed. Removing one that is not in the list does nothing.
void RenderSystem::RemoveOverlay(RenderOverlay* overlay) {
  std::erase(overlays_, overlay);
}

PostProcessVolume* RenderSystem::ActiveVolume() const {
  PostProcessVolume* best = nullptr;
  for (const auto& o : engine_.Objects()) {
    if (!o->ActiveInHierarchy() || o->IsPendingRemoval()) continue;
    for (const auto& c : o->Components()) {
      auto* v = dynamic_cast<PostProcessVolume*>(c.get());
      if (v == nullptr || !v->isGlobal || !v->IsActiveAndEnabled()) continue;
      // The strict comparison lets the first volume in scene order win a tie. Testing for null
      // first means a negative priority can still be chosen.
      if (best == nullptr || v->priority > best->priority) best = v;
    }
  }
  return best;
}

// Refills the caller's frame in place, so the vectors keep their storage between frames. Without a
// main camera the camera fields keep their earlier values, and only hasCamera tells that they are
// stale. The draws hold bare sprite pointers, valid only while the sprites' owners keep them
// alive.
void RenderSystem::BuildFrame(RenderFrame& frame) {
  frame.masks.clear();
  frame.sprites.clear();
  frame.hasCamera = false;
  if (Camera* cam = Camera::Main()) {
    frame.hasCamera = true;
    frame.camera.position = cam->transform().Position();
    frame.camera.rotation = cam->transform().Rotation();
    frame.camera.orthographicSize = cam->orthographicSize;
    frame.camera.background = cam->backgroundColor;
  }
  for (const auto& o : engine_.Objects()) {
    if (!o->ActiveInHierarchy() || o->IsPendingRemoval()) continue;
    for (const auto& c : o->Components()) {
      Component* comp = c.get();
      if (!comp->Enabled()) continue;
      if (auto* r = dynamic_cast<SpriteRenderer*>(comp)) {
        if (!r->sprite || r->color.a <= 0.0f) continue;
        frame.sprites.push_back({r->sprite.get(),
                                 ComputeSpriteQuad(*r->sprite, o->transform, r->flipX, r->flipY), r->color,
                                 r->sortingOrder, r->maskInteraction});
      } else if (auto* e = dynamic_cast<ParticleEmitter*>(comp)) {
        if (!e->sprite) continue;
        for (const ParticleEmitter::Particle& p : e->Particles()) {
          if (!p.Alive()) continue;
          const Color color = e->DrawnColor(p);
          // The mask field is left at its default, None, so particles do not interact with sprite
          // masks.
          if (color.a > 0.0f) frame.sprites.push_back({e->sprite.get(), e->Quad(p), color, e->sortingOrder});
        }
      } else if (auto* m = dynamic_cast<SpriteMask*>(comp)) {
        if (!m->sprite) continue;
        frame.masks.push_back(
            {m->sprite.get(), ComputeSpriteQuad(*m->sprite, o->transform, false, false), m->alphaCutoff});
      }
    }
  }
  // Stable, so renderers of one sorting order keep the order they have in the scene.
  std::stable_sort(frame.sprites.begin(), frame.sprites.end(),
                   [](const SpriteDraw& a, const SpriteDraw& b) { return a.sortingOrder < b.sortingOrder; });
  PostProcessVolume* volume = ActiveVolume();
  frame.post = volume != nullptr ? volume->Resolve() : PostProcessSettings{};
  frame.renderScale = settings_->RenderScale();
}

namespace {

// FNV-1a over the bytes of plain values, field by field (never over padding).
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Add(const T& v) {
    // Structs are refused because their padding bytes are indeterminate and could make equal
    // values hash differently; they need an overload of their own, like those below. A pointer
    // counts by its address, not by what it points to.
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>);
    Bytes(&v, sizeof v);
  }
  void Add(Vec2 v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(const Color& c) {
    Add(c.r);
    Add(c.g);
    Add(c.b);
    Add(c.a);
  }
  void Add(const Rect& r) {
    Add(r.x);
    Add(r.y);
    Add(r.width);
    Add(r.height);
  }
  void Add(const SpriteQuad& q) {
    Add(q.origin);
    Add(q.axisX);
    Add(q.axisY);
  }
};

}  // namespace

// Stands in for the backend while the overlays draw the interface: the draws are kept, the
// questions go to the backend.
class RenderSystem::UiRecorder : public UIPainter {
 public:
  // Starts a fresh recording. The lists belong to the system, so they outlast the recorder and
  // OnRender can replay them.
  explicit UiRecorder(RenderSystem& system) : system_(system) {
    system_.uiDraws_.clear();
    system_.uiTexts_.clear();
  }
  void DrawUIImage(const UIImageDraw& image) override { system_.uiDraws_.push_back({false, image, {}, 0}); }
  void DrawUIText(const UITextDraw& text) override {
    // Stores where the text will begin in uiTexts_, so this must run before the append. After
    // "Score", a following "12" gets offset 5. The view copied with the draw is good only for its
    // length, since the caller's characters may be gone by the replay.
    system_.uiDraws_.push_back({true, {}, text, system_.uiTexts_.size()});
    system_.uiTexts_.append(text.text);
  }
  Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) override {
    return system_.backend_->MeasureText(text, pixelSize, bold);
  }
  bool CoversViewport(const UIImageDraw& image) override { return system_.backend_->CoversViewport(image); }

 private:
  RenderSystem& system_;
};

// Hashes everything that decides the picture, world first, then interface. It also runs the
// overlays and leaves their draws in uiDraws_ for OnRender to replay, so it is more than a query.
std::uint64_t RenderSystem::Signature(const RenderFrame& world, std::uint64_t& worldOnly) {
  Hasher hash;
  hash.Add(backend_->ViewportSize());
  hash.Add(world.hasCamera);
  hash.Add(world.camera.position);
  hash.Add(world.camera.rotation);
  hash.Add(world.camera.orthographicSize);
  hash.Add(world.camera.background);
  hash.Add(world.masks.size());
  for (const MaskDraw& m : world.masks) {
    hash.Add(m.sprite);
    hash.Add(m.quad);
    hash.Add(m.alphaCutoff);
  }
  hash.Add(world.sprites.size());
  for (const SpriteDraw& d : world.sprites) {
    hash.Add(d.sprite);
    hash.Add(d.quad);
    hash.Add(d.color);
    hash.Add(d.sortingOrder);
    hash.Add(d.mask);
  }
  const PostProcessSettings& p = world.post;
  for (float v :
       {p.bloomIntensity, p.bloomThreshold, p.bloomScatter, p.hueShift, p.saturation, p.postExposure,
        p.chromaticAberration, p.lensDistortion, p.vignetteIntensity, p.vignetteSmoothness})
    hash.Add(v);
  hash.Add(p.enabled);
  hash.Add(p.vignetteColor);
  hash.Add(world.renderScale);
  // The running hash at this point covers the world alone; the interface is then added on top of
  // it.
  worldOnly = hash.h;
  UiRecorder recorder(*this);
  for (RenderOverlay* overlay : overlays_) overlay->DrawOverlay(recorder);
  for (UiDraw& d : uiDraws_) {
    if (d.isText) {
      const UITextDraw& text = d.text;
      // Points the view at the recorded copy. This waits until all overlays have drawn, because
      // each append may move the buffer.
      d.text.text = std::string_view(uiTexts_).substr(d.textAt, text.text.size());
      hash.Add('t');
      hash.Add(text.text.size());
      hash.Bytes(text.text.data(), text.text.size());
      hash.Add(text.rect);
      hash.Add(text.pixelSize);
      hash.Add(text.color);
      hash.Add(text.align);
      hash.Add(text.bold);
      hash.Add(text.wrap);
    } else {
      const UIImageDraw& image = d.image;
      hash.Add('i');
      hash.Add(image.sprite);
      hash.Add(image.rect);
      hash.Add(image.color);
      hash.Add(image.sliced);
      hash.Add(image.borderScale);
    }
  }
  return hash.h;
}

// Builds the frame, decides whether the world is hidden, then either skips an unchanged picture or
// draws world, interface and EndFrame in that order.
void RenderSystem::OnRender() {
  if (!drawing_) return;
  const bool timing = engine_.profiling;
  const auto start = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  backend_->SetTiming(timing);
  BuildFrame(frame_);
  // An interface that begins with an opaque picture over the whole viewport leaves nothing of
  // the world to see: the backend draws none (the frame still holds it, for anyone who asks).
  static const RenderFrame kHidden{};
  // Only the first overlay is asked, as it draws directly over the world. When hidden, the empty
  // frame is also what gets hashed, so movement behind a menu causes no redraw.
  const bool hidden = !overlays_.empty() && overlays_.front()->HidesWorld(*backend_);
  const RenderFrame& world = hidden ? kHidden : frame_;
  worldChanged_ = true;
  if (skipUnchanged_) {
    std::uint64_t worldSignature = 0;
    const std::uint64_t signature = Signature(world, worldSignature);
    worldChanged_ = worldSignature != lastWorldSignature_;
    // redraw_ forces one draw even if the signature matches, and is used up below.
    const bool same = !redraw_ && signature == lastSignature_;
    lastSignature_ = signature;
    lastWorldSignature_ = worldSignature;
    redraw_ = false;
    if (same) {
      // Nothing reaches the backend, not even EndFrame, and lastProfile keeps the figures of the
      // last frame drawn.
      lastDrawn_ = false;
      return;
    }
  }
  lastDrawn_ = true;
  backend_->DrawWorld(world);
  // Replaying the recording means each overlay's DrawOverlay runs once per frame in either mode.
  if (skipUnchanged_) {
    // The interface as the overlays drew it for the signature.
    for (const UiDraw& d : uiDraws_) {
      if (d.isText) {
        backend_->DrawUIText(d.text);
      } else {
        backend_->DrawUIImage(d.image);
      }
    }
  } else {
    for (RenderOverlay* overlay : overlays_) overlay->DrawOverlay(*backend_);
  }
  backend_->EndFrame();
  if (timing) {
    const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine_.lastProfile.post = backend_->PostSeconds();
    // The total includes gathering the frame and the post pass, so the latter is taken out. The
    // two are measured separately, and the floor stops a small mismatch from going negative.
    engine_.lastProfile.renderSubmit = std::max(0.0, all - engine_.lastProfile.post);
  }
}

}  // namespace platform
