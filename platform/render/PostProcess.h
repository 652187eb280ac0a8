// The post-processing volume and its profile of effects: bloom, colour adjustments (hue shift),
// chromatic aberration, lens distortion and vignette.
//
// Each parameter keeps the value it was given (scripts read it back, for example the hue shift)
// together with its override flag; a parameter counts only while its flag is set and its effect
// is active. Values out of range are kept as set and resolved when the frame is drawn: clamped
// to the effect's range, the hue wrapped around the colour circle, a non-number taken as the
// effect's neutral value.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Types.h"

namespace platform {

struct FloatParameter {
  float value = 0.0f;
  bool overrideState = false;
  float neutral = 0.0f;  // what the effect looks like untouched
  float min = 0.0f;
  float max = 1.0f;
  bool wraps = false;  // an angle: wrapped into [min, max] instead of clamped

  FloatParameter() = default;
  FloatParameter(float neutral_, float min_, float max_, bool wraps_ = false)
      : value(neutral_), neutral(neutral_), min(min_), max(max_), wraps(wraps_) {}

  // Sets the value and turns its override on, as the slow-motion effects do.
  void Override(float v) {
    value = v;
    overrideState = true;
  }
  // The value drawn: in range, or neutral when not overridden.
  float Resolved() const;
};

class VolumeEffect {
 public:
  virtual ~VolumeEffect() = default;
  bool active = true;
  virtual const char* Name() const = 0;
};

class Bloom : public VolumeEffect {
 public:
  FloatParameter intensity{0.0f, 0.0f, 10.0f};
  FloatParameter threshold{0.8f, 0.0f, 4.0f};
  FloatParameter scatter{0.7f, 0.0f, 1.0f};
  const char* Name() const override { return "Bloom"; }
};

class ColorAdjustments : public VolumeEffect {
 public:
  FloatParameter hueShift{0.0f, -180.0f, 180.0f, true};  // degrees
  FloatParameter saturation{0.0f, -100.0f, 100.0f};
  FloatParameter postExposure{0.0f, -5.0f, 5.0f};  // stops
  const char* Name() const override { return "ColorAdjustments"; }
};

class ChromaticAberration : public VolumeEffect {
 public:
  FloatParameter intensity{0.0f, 0.0f, 1.0f};
  const char* Name() const override { return "ChromaticAberration"; }
};

class LensDistortion : public VolumeEffect {
 public:
  FloatParameter intensity{0.0f, -1.0f, 1.0f};  // below 0 bulges (barrel), above 0 pinches
  const char* Name() const override { return "LensDistortion"; }
};

class Vignette : public VolumeEffect {
 public:
  FloatParameter intensity{0.0f, 0.0f, 1.0f};
  FloatParameter smoothness{0.2f, 0.01f, 1.0f};
  Color color = Color::Black();
  const char* Name() const override { return "Vignette"; }
};

class VolumeProfile {
 public:
  // Adds an effect (or returns the one already there).
  template <class T>
  T* Add() {
    if (T* existing = TryGet<T>()) return existing;
    auto e = std::make_unique<T>();
    T* raw = e.get();
    effects_.push_back(std::move(e));
    return raw;
  }
  template <class T>
  T* TryGet() const {
    for (const auto& e : effects_) {
      if (auto* t = dynamic_cast<T*>(e.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  bool TryGet(T*& out) const {
    out = TryGet<T>();
    return out != nullptr;
  }
  template <class T>
  bool Has() const {
    return TryGet<T>() != nullptr;
  }
  const std::vector<std::unique_ptr<VolumeEffect>>& Effects() const { return effects_; }

 private:
  std::vector<std::unique_ptr<VolumeEffect>> effects_;
};

// The full-screen effects as one frame draws them, already resolved.
struct PostProcessSettings {
  bool enabled = false;  // false: the post pass is skipped
  float bloomIntensity = 0.0f;
  float bloomThreshold = 0.8f;
  float bloomScatter = 0.7f;
  float hueShift = 0.0f;    // degrees, -180..180
  float saturation = 0.0f;  // -100..100
  float postExposure = 0.0f;
  float chromaticAberration = 0.0f;
  float lensDistortion = 0.0f;
  float vignetteIntensity = 0.0f;
  float vignetteSmoothness = 0.2f;
  Color vignetteColor = Color::Black();
};

// How far the red and the blue of the picture are pulled apart by a chromatic-aberration
// intensity (0..1), as a share of the picture's shorter side, at the middle of a side: more
// toward the corners, none over the middle of the picture, where the play is. The response
// is an S-curve, nothing up to 0.1 and full from 0.7, so the 0.2 that normal speed gives at the
// default strength stays under a pixel, while the 0.55 of the slow-motion floor shows plainly.
// A non-number is no fringe.
inline constexpr float kMaxChromaticFringe = 0.01f;
float ChromaticFringe(float intensity);

class PostProcessVolume : public Component {
 public:
  PostProcessVolume() : profile(std::make_shared<VolumeProfile>()) {}

  bool isGlobal = true;
  float weight = 1.0f;    // 0..1, blends every effect toward neutral
  float priority = 0.0f;  // the highest-priority active volume is the one drawn
  std::shared_ptr<VolumeProfile> profile;

  // What this volume draws; disabled (enabled = false) when it is switched off, inactive, has
  // zero weight or changes nothing.
  PostProcessSettings Resolve() const;

  const char* TypeName() const override { return "PostProcessVolume"; }
  void Describe(nlohmann::json& out) const override;
};

}  // namespace platform
