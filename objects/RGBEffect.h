// The rainbow power-up, on the object a StrangeBattery leaves behind: for at least 10 scaled
// seconds it plays its own song, turns the hue of the whole picture, doubles the points of
// every caught SurDodSkalle and rains coins; it ends once the hue has come back to 0, putting
// the earlier music back on from its start.
#pragma once

#include <memory>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

namespace platform {
class AudioClip;
class AudioSource;
class ColorAdjustments;
class VolumeProfile;
}  // namespace platform

class RGBEffect : public platform::GameScript {
 public:
  // Set by the scene: the coin that rains and the song of the power-up.
  void SetCoinsAndSong(platform::Template coinTemplate, std::shared_ptr<platform::AudioClip> powerUpSong);

  // One coin at the top of the arena, then the next 1.5 s later while the power-up lasts.
  void SpawnCoins();

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  const char* TypeName() const override { return "RGBEffect"; }
  void Describe(nlohmann::json& out) const override;

  static constexpr float kHueStep = 0.5f;         // degrees per step of the chain
  static constexpr float kHueStepDelay = 0.001f;  // waits for the next frame at any frame rate
  static constexpr float kNearZero = 10.0f;       // degrees either side of 0 at which the power-up may end
  static constexpr float kDuration = 10.0f;
  static constexpr float kFirstCoin = 1.0f;
  static constexpr float kCoinInterval = 1.5f;

 private:
  void AddHue();
  void GoBackToNormal();

  platform::Template coins;
  std::shared_ptr<platform::AudioClip> song;
  std::shared_ptr<platform::AudioClip> originalSong;
  platform::Ref<platform::AudioSource> normalMusic;
  platform::ColorAdjustments* ColorAdjustment = nullptr;  // owned by `profile`
  bool BackToNormal = false;

  std::shared_ptr<platform::VolumeProfile> profile;  // keeps ColorAdjustment alive
};
