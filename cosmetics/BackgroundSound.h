// Plays one of the equipped background's sounds on the sound source of its object, from its
// first frame: the music (PlayBGMusic) or the ambient sound (PlayEnvironmentEffect). A track that
// must be synthesised first renders off the frame and starts a few frames later, when it is there
// (in the state a Pause or UnPause meanwhile left it; a source given another clip meanwhile keeps
// that one).
#pragma once

#include "platform/audio/Synthesizer.h"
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

  // Waits for a track still on its way and starts it now (tests that need it in a given frame).
  void WaitForTheTrack();

  void OnFirstFrame() override;
  void OnFrame() override;
  // Reads the background catalogue at its first frame.
  int ExecutionOrder() const override;

 protected:
  // Which of the item's sounds this plays.
  virtual const CosmeticClip& ClipOf(const CosmeticItem& item) const = 0;

 private:
  // Plays the track once it is there; false until then.
  bool StartWhenThere();

  platform::Ref<CosmeticManager> cosmeticManager;
  platform::Ref<platform::AudioSource> theme;
  platform::ClipOnTheWay coming_;
  bool waiting_ = false;
  bool paused_ = false;
};
