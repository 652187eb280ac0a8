// Resolving volume parameters into what a frame draws.
#include "platform/render/PostProcess.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace platform {

float FloatParameter::Resolved() const {
  // Infinities count as non-numbers here as well, so the arithmetic below only sees finite values.
  if (!overrideState || !std::isfinite(value)) return neutral;
  if (wraps) {
    float span = max - min;
    // For a range of -180 to 180, 190 gives fmod(370, 360) = 10 and ends as -170. fmod keeps the
    // sign of its input, so -190 gives -10, which the next line lifts to 350, ending as 170.
    float v = std::fmod(value - min, span);
    if (v < 0.0f) v += span;
    v += min;
    // Keep the top of the range as it was set (180 stays 180 rather than becoming -180).
    return (v == min && value > min) ? max : v;
  }
  return std::clamp(value, min, max);
}

float ChromaticFringe(float intensity) {
  // Clamping would let a NaN through, so it is caught first.
  if (std::isnan(intensity)) return 0.0f;
  // An intensity of 0.4 gives t = 0.5, where the curve is at half height, so the fringe is 0.005.
  const float t = std::clamp((intensity - 0.1f) / 0.6f, 0.0f, 1.0f);
  return kMaxChromaticFringe * t * t * (3.0f - 2.0f * t);
}

namespace {

// Moves from neutral toward the resolved value by the volume's weight: a saturation of 40 at
// weight 0.5 is drawn as 20.
float Blend(const FloatParameter& p, bool active, float weight) {
  if (!active) return p.neutral;
  return p.neutral + (p.Resolved() - p.neutral) * weight;
}

}  // namespace

PostProcessSettings PostProcessVolume::Resolve() const {
  PostProcessSettings s;
  if (!profile || !IsActiveAndEnabled()) return s;
  // A weight that is not finite counts as 0, which leaves the volume disabled.
  float w = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
  if (w <= 0.0f) return s;

  if (const Bloom* b = profile->TryGet<Bloom>()) {
    s.bloomIntensity = Blend(b->intensity, b->active, w);
    // Threshold and scatter are not scaled by the weight; only the intensity fades the bloom in
    // and out.
    s.bloomThreshold = b->threshold.overrideState ? b->threshold.Resolved() : b->threshold.neutral;
    s.bloomScatter = b->scatter.overrideState ? b->scatter.Resolved() : b->scatter.neutral;
  }
  if (const ColorAdjustments* c = profile->TryGet<ColorAdjustments>()) {
    s.hueShift = Blend(c->hueShift, c->active, w);
    s.saturation = Blend(c->saturation, c->active, w);
    s.postExposure = Blend(c->postExposure, c->active, w);
  }
  if (const ChromaticAberration* ca = profile->TryGet<ChromaticAberration>()) {
    s.chromaticAberration = Blend(ca->intensity, ca->active, w);
  }
  if (const LensDistortion* ld = profile->TryGet<LensDistortion>()) {
    s.lensDistortion = Blend(ld->intensity, ld->active, w);
  }
  if (const Vignette* v = profile->TryGet<Vignette>()) {
    s.vignetteIntensity = Blend(v->intensity, v->active, w);
    s.vignetteSmoothness = v->smoothness.overrideState ? v->smoothness.Resolved() : v->smoothness.neutral;
    // The colour has no override flag, so it is taken as it stands.
    s.vignetteColor = v->color;
  }
  // Intensities that start at 0 are tested with > 0, while the signed ones count on either side of
  // 0. Threshold, scatter, smoothness and colour alone do not switch the pass on.
  s.enabled = s.bloomIntensity > 0.0f || s.hueShift != 0.0f || s.saturation != 0.0f ||
              s.postExposure != 0.0f || s.chromaticAberration > 0.0f || s.lensDistortion != 0.0f ||
              s.vignetteIntensity > 0.0f;
  return s;
}

// Reports the values as they were set, before clamping, wrapping or weighting, so they can differ
// from what Resolve returns.
void PostProcessVolume::Describe(nlohmann::json& out) const {
  out["weight"] = weight;
  if (!profile) return;
  if (const Bloom* b = profile->TryGet<Bloom>()) out["bloom"] = b->intensity.value;
  if (const ColorAdjustments* c = profile->TryGet<ColorAdjustments>()) out["hueShift"] = c->hueShift.value;
  if (const ChromaticAberration* ca = profile->TryGet<ChromaticAberration>()) {
    out["chromaticAberration"] = ca->intensity.value;
  }
  if (const LensDistortion* ld = profile->TryGet<LensDistortion>())
    out["lensDistortion"] = ld->intensity.value;
  if (const Vignette* v = profile->TryGet<Vignette>()) out["vignette"] = v->intensity.value;
}

}  // namespace platform
