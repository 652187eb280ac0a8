// Plays one of the equipped background's sounds on the sound source of its object, from its
// first frame: the music (PlayBGMusic) or the ambient sound (PlayEnvironmentEffect).
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;
class CosmeticClip;
class CosmeticItem;
namespace platform {
class AudioSource;
}

class BackgroundSound : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager);
  platform::AudioSource* Theme() const { return theme.Get(); }

  // Hold and resume the track where it stands.
  void Pause();
  void UnPause();

  void OnFirstFrame() override;
  // Reads the background catalogue at its first frame.
  int ExecutionOrder() const override;

 protected:
  // Which of the item's sounds this plays.
  virtual const CosmeticClip& ClipOf(const CosmeticItem& item) const = 0;

 private:
  platform::Ref<CosmeticManager> cosmeticManager;
  platform::Ref<platform::AudioSource> theme;
};
