// The background video player's clip.
#include "cosmetics/PlayBRoll.h"

#include "cosmetics/CosmeticManager.h"
#include "platform/core/Engine.h"
#include "platform/render/Video.h"

// Keeps the background video on the clip of a catalogue item. OnFirstFrame waits for one
// announcement, which starts playback; after that PlayPosition changes the clip, using either the
// catalogue's cursor or the stored equipped position. The player is looked up anew each time, and
// without one nothing plays.
platform::VideoPlayer* PlayBRoll::videoPlayer() const {
  return GetComponent<platform::VideoPlayer>();
}

void PlayBRoll::OnFirstFrame() {
  CosmeticManager::OnLoadedCosmetics.Subscribe<&PlayBRoll::OnCosmeticsLoaded>(this);
}

void PlayBRoll::OnCosmeticsLoaded(const std::string& type) {
  platform::VideoPlayer* player = videoPlayer();
  if (type == "Background" && player != nullptr) {
    if (CosmeticManager* manager = cosmeticManager.Get()) {
      if (auto item = manager->Equipped("Background")) player->SetClip(item->videoClip);
    }
  }
  // Dropped after the first announcement whatever its type, so a later one cannot restart the
  // video or replace a previewed clip.
  CosmeticManager::OnLoadedCosmetics.Unsubscribe<&PlayBRoll::OnCosmeticsLoaded>(this);
  if (player != nullptr) player->Play();
}

void PlayBRoll::PlayPosition(int index, const char* what) {
  CosmeticManager* manager = cosmeticManager.Get();
  platform::VideoPlayer* player = videoPlayer();
  if (manager == nullptr || player == nullptr) return;
  // Neither caller checks its number. With 5 backgrounds 0 to 4 pass; an empty catalogue refuses
  // even 0.
  if (index < 0 || index >= static_cast<int>(manager->cosmetics.size())) {
    engine().log.Write(std::string("background video: ") + what + " " + std::to_string(index) +
                       " is outside the catalogue; the video is left as it is");
    return;
  }
  player->SetClip(manager->cosmetics[static_cast<std::size_t>(index)]->videoClip);
  player->Play();
}

void PlayBRoll::PreviewBGs() {
  if (CosmeticManager* manager = cosmeticManager.Get()) PlayPosition(manager->Index, "shop position");
}

void PlayBRoll::GoBackFromCosmetics() {
  PlayPosition(engine().prefs().ReadInt("equippedBackground", 0), "stored \"equippedBackground\"");
}
