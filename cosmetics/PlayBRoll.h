// The background video: starts on the first catalogue announcement (with the equipped
// background's clip when that announcement is the background one), previews the background under
// the shop's cursor, and goes back to the equipped one when the shop is left.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;
namespace platform {
class VideoPlayer;
}

class PlayBRoll : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager) { cosmeticManager = manager; }

  // The video player on this object, looked up at each use.
  platform::VideoPlayer* videoPlayer() const;

  void OnCosmeticsLoaded(const std::string& type);
  void PreviewBGs();
  void GoBackFromCosmetics();

  void OnFirstFrame() override;
  const char* TypeName() const override { return "PlayBRoll"; }

 private:
  // Sets the clip of a catalogue position and plays; a position outside the catalogue is logged
  // and leaves the video as it is.
  void PlayPosition(int index, const char* what);

  platform::Ref<CosmeticManager> cosmeticManager;
};
