// The slow-motion look, recomputed at each step of a ramp.
#include "objects/SlowMotionEffect.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/render/PostProcess.h"
#include "run/GameManager.h"

void SlowMotionEffect::OnFirstFrame() {
  if (GameManager* manager = GameManager::Instance())
    manager->SpeedChanging.Subscribe<&SlowMotionEffect::SpeedChange>(this);
  if (platform::GameObject* o = engine().Find("Global Volume")) {
    if (auto* volume = o->GetComponent<platform::PostProcessVolume>()) {
      profile = volume->profile;
      if (profile) {
        myChromaticAberration = profile->TryGet<platform::ChromaticAberration>();
        vignette = profile->TryGet<platform::Vignette>();
        lensDistortion = profile->TryGet<platform::LensDistortion>();
      }
    }
  }
  SpeedChange();
}

void SlowMotionEffect::SpeedChange() {
  const float t = engine().time.timeScale;
  // The stored strength is the same for the three effects.
  const float strength = strength_.Get(engine().prefs());
  if (myChromaticAberration != nullptr) myChromaticAberration->intensity.Override(strength * 1.2f - t);
  if (vignette != nullptr) vignette->intensity.Override(strength * 0.75f - t);
  if (lensDistortion != nullptr) {
    // Only ever a bulge: the picture is never pinched, however fast the game runs.
    lensDistortion->intensity.Override(t - strength);
    if (lensDistortion->intensity.value >= 0.0f) lensDistortion->intensity.Override(0.0f);
  }
}
