// The equipped background's music.
#include "cosmetics/PlayBGMusic.h"

#include "cosmetics/CosmeticManager.h"
#include "platform/audio/AudioSource.h"

void PlayBGMusic::SetCatalogue(CosmeticManager* manager) {
  cosmeticManager = manager;
}

int PlayBGMusic::ExecutionOrder() const {
  return CosmeticManager::kAfterCatalogueOrder;
}

void PlayBGMusic::OnFirstFrame() {
  theme = GetComponent<platform::AudioSource>();
  CosmeticManager* manager = cosmeticManager.Get();
  platform::AudioSource* source = theme.Get();
  if (manager == nullptr || source == nullptr) return;
  auto item = manager->Equipped("Background");
  if (!item) return;
  source->SetClip(item->audioClip.Get());
  source->Play();
}

void PlayBGMusic::Pause() {
  if (auto* source = theme.Get()) source->Pause();
}

void PlayBGMusic::UnPause() {
  if (auto* source = theme.Get()) source->UnPause();
}
