// Plays the equipped background's ambient sound on the sound source of its object, from its first frame.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;
namespace platform {
class AudioSource;
}

class PlayEnvironmentEffect : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager);
  platform::AudioSource* Theme() const { return theme.Get(); }

  // Hold and resume the track where it stands.
  void Pause();
  void UnPause();

  void OnFirstFrame() override;
  // Reads the background catalogue at its first frame.
  int ExecutionOrder() const override;
  const char* TypeName() const override { return "PlayEnvironmentEffect"; }

 private:
  platform::Ref<CosmeticManager> cosmeticManager;
  platform::Ref<platform::AudioSource> theme;
};
