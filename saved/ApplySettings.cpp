// The stored render scale and bloom, applied at a scene's start and on every slider move.
#include "saved/ApplySettings.h"

#include <cmath>
#include <string>

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSettings.h"

void ApplySettings::OnFirstFrame() {
  if (platform::GameObject* o = engine().Find("Global Volume")) {
    if (auto* volume = o->GetComponent<platform::PostProcessVolume>()) {
      profile = volume->profile;
      if (profile) bloomAdjustments = profile->TryGet<platform::Bloom>();
    }
  }
  auto& prefs = engine().prefs();
  SetTheRenderScale(prefs.ReadFloat(saved::kRenderScale, 0.5f));
  SetTheBloom(prefs.ReadFloat(saved::kPostProcessing, 1.0f));
}

void ApplySettings::SetTheRenderScale(float renderScale) {
  // The renderer clamps the range and refuses a non-number itself.
  if (auto* settings = engine().Service<platform::RenderSettings>()) settings->SetRenderScale(renderScale);
}

void ApplySettings::SetTheBloom(float value) {
  if (!std::isfinite(value)) {
    engine().log.Write("Post-processing strength " + std::to_string(value) +
                       " is not a number; left as it was");
    return;
  }
  if (auto* volume = GetComponent<platform::PostProcessVolume>()) volume->SetEnabled(value != 0.0f);
  if (bloomAdjustments != nullptr) bloomAdjustments->intensity.value = value;
}
