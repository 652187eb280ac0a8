// Plays the equipped background's music on the sound source of its object, from its first frame.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;
namespace platform {
class AudioSource;
}

class PlayBGMusic : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager);
  platform::AudioSource* Theme() const { return theme.Get(); }

  // Hold and resume the track where it stands.
  void Pause();
  void UnPause();

  void OnFirstFrame() override;
  // Reads the background catalogue at its first frame.
  int ExecutionOrder() const override;
  const char* TypeName() const override { return "PlayBGMusic"; }

 private:
  platform::Ref<CosmeticManager> cosmeticManager;
  platform::Ref<platform::AudioSource> theme;
};
