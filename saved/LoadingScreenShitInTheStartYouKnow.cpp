// The loading overlay.
#include "saved/LoadingScreenShitInTheStartYouKnow.h"

#include "cosmetics/CosmeticManager.h"
#include "platform/core/Engine.h"

// Covers the menu until OnLoadedCosmetics first fires, whatever type it names, or until a frame
// finds every CosmeticManager started and nothing announced. Both ways end in Hide, which clears
// `listening_` and so ends the per-frame check.
void LoadingScreenShitInTheStartYouKnow::OnFirstFrame() {
  if (platform::GameObject* o = loadingScreen.Get()) o->SetActive(true);
  CosmeticManager::OnLoadedCosmetics.Subscribe<&LoadingScreenShitInTheStartYouKnow::OnCosmeticsLoaded>(this);
  listening_ = true;
}

void LoadingScreenShitInTheStartYouKnow::OnCosmeticsLoaded(const std::string&) {
  Hide();
}

void LoadingScreenShitInTheStartYouKnow::OnFrame() {
  if (!listening_) return;
  // With no CosmeticManager in the scene the loop falls through and the overlay hides.
  for (CosmeticManager* m : engine().FindObjectsOfType<CosmeticManager>()) {
    if (!m->Started()) return;  // still to load: its announcement may come
  }
  engine().log.Write("no cosmetic catalogue was announced; the loading overlay hides without it");
  Hide();
}

void LoadingScreenShitInTheStartYouKnow::Hide() {
  if (platform::GameObject* o = loadingScreen.Get()) o->SetActive(false);
  if (listening_)
    CosmeticManager::OnLoadedCosmetics.Unsubscribe<&LoadingScreenShitInTheStartYouKnow::OnCosmeticsLoaded>(
        this);
  listening_ = false;
}
