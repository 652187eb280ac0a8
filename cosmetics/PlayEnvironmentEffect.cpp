// The equipped background's ambient sound.
#include "cosmetics/PlayEnvironmentEffect.h"

#include "cosmetics/CosmeticManager.h"
#include "platform/audio/AudioSource.h"

void PlayEnvironmentEffect::SetCatalogue(CosmeticManager* manager) {
  cosmeticManager = manager;
}

int PlayEnvironmentEffect::ExecutionOrder() const {
  return CosmeticManager::kAfterCatalogueOrder;
}

void PlayEnvironmentEffect::OnFirstFrame() {
  theme = GetComponent<platform::AudioSource>();
  CosmeticManager* manager = cosmeticManager.Get();
  platform::AudioSource* source = theme.Get();
  if (manager == nullptr || source == nullptr) return;
  auto item = manager->Equipped("Background");
  if (!item) return;
  source->SetClip(item->audioClip2.Get());
  source->Play();
}

void PlayEnvironmentEffect::Pause() {
  if (auto* source = theme.Get()) source->Pause();
}

void PlayEnvironmentEffect::UnPause() {
  if (auto* source = theme.Get()) source->UnPause();
}
