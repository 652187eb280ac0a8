// The rainbow power-up's chains: the hue, the coins and the way back to normal.
#include "objects/RGBEffect.h"

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/PostProcess.h"
#include "run/GameManager.h"

void RGBEffect::SetCoinsAndSong(platform::Template coinTemplate,
                                std::shared_ptr<platform::AudioClip> powerUpSong) {
  coins = std::move(coinTemplate);
  song = std::move(powerUpSong);
}

void RGBEffect::OnFirstFrame() {
  if (platform::GameObject* sound = engine().FindWithTag("SoundManager")) {
    if (auto* source = sound->GetComponent<platform::AudioSource>()) {
      normalMusic = source;
      originalSong = source->Clip();
      if (song) {
        source->SetClip(song);
        source->Play();
      }
    }
  }
  if (platform::GameObject* o = engine().Find("Global Volume")) {
    if (auto* volume = o->GetComponent<platform::PostProcessVolume>()) {
      profile = volume->profile;
      if (profile) ColorAdjustment = profile->TryGet<platform::ColorAdjustments>();
    }
  }
  AddHue();
  if (GameManager* manager = GameManager::Instance()) manager->DoubleRGB = true;
  Schedule(&RGBEffect::GoBackToNormal, kDuration);
  Schedule(&RGBEffect::SpawnCoins, kFirstCoin);
}

void RGBEffect::AddHue() {
  // Without a colour adjustment there is no hue to bring back to 0, so the power-up ends on
  // time, as if the hue had stood still at 0.
  if (gameObject->IsPendingRemoval()) return;  // ended earlier in this frame
  if (ColorAdjustment != nullptr) {
    float& hue = ColorAdjustment->hueShift.value;
    // At or past the top of the circle, go round: a hue that did not start on a half degree
    // would otherwise climb for ever and never come back near 0, and the power-up never end.
    if (hue >= 180.0f) hue -= 360.0f;
    hue += kHueStep;
  }
  Schedule(&RGBEffect::AddHue, kHueStepDelay);
  if (ColorAdjustment != nullptr && BackToNormal) {
    float& hue = ColorAdjustment->hueShift.value;
    if (hue >= -kNearZero && hue <= kNearZero) {
      hue = 0.0f;
      GoBackToNormal();
    }
  }
}

void RGBEffect::GoBackToNormal() {
  if (gameObject->IsPendingRemoval()) return;
  BackToNormal = true;
  if (ColorAdjustment != nullptr && ColorAdjustment->hueShift.value != 0.0f) return;
  if (platform::AudioSource* source = normalMusic.Get()) {
    source->SetClip(originalSong);
    source->Play();
  }
  if (GameManager* manager = GameManager::Instance()) manager->DoubleRGB = false;
  engine().Remove(gameObject);
}

void RGBEffect::SpawnCoins() {
  if (engine().FindWithTag("RGBEffect") == nullptr) return;
  const float x = engine().random.Range(-5.0f, 5.0f);
  engine().Instantiate(coins, {x, 5.0f}, 0.0f);
  Schedule(&RGBEffect::SpawnCoins, kCoinInterval);
}

void RGBEffect::OnPhysicsStep() {
  if (GameManager* manager = GameManager::Instance()) manager->gameSpeed += 0.01f;
}

void RGBEffect::Describe(nlohmann::json& out) const {
  out["BackToNormal"] = BackToNormal;
  if (ColorAdjustment != nullptr) out["hueShift"] = ColorAdjustment->hueShift.value;
}
