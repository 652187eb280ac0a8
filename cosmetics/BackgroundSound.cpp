// The equipped background's sounds.
#include "cosmetics/BackgroundSound.h"

#include "cosmetics/CosmeticManager.h"
#include "platform/audio/AudioSource.h"

// Plays the equipped background's sound once the catalogue is loaded: the execution order puts the
// first frame after the manager's, and a subclass's ClipOf picks the sound. Without a manager,
// source or equipped item it stays silent, and pausing without a source does nothing.
void BackgroundSound::SetCatalogue(CosmeticManager* manager) {
  cosmeticManager = manager;
}

int BackgroundSound::ExecutionOrder() const {
  return CosmeticManager::kAfterCatalogueOrder;
}

void BackgroundSound::OnFirstFrame() {
  theme = GetComponent<platform::AudioSource>();
  CosmeticManager* manager = cosmeticManager.Get();
  platform::AudioSource* source = theme.Get();
  if (manager == nullptr || source == nullptr) return;
  auto item = manager->Equipped("Background");
  if (!item) return;
  // Get looks the clip up here, so the sounds of backgrounds that are not equipped stay unloaded.
  source->SetClip(ClipOf(*item).Get());
  source->Play();
}

void BackgroundSound::Pause() {
  if (auto* source = theme.Get()) source->Pause();
}

void BackgroundSound::UnPause() {
  if (auto* source = theme.Get()) source->UnPause();
}
