// Invincibility after a hit.
#include "run/InvincibilityFrame.h"

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/CosmeticSwitcher.h"
#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "run/GameManager.h"

// Two separate events drive this: the manager's TookDamage switches the invincibility flag and the
// effect on, with a timed call to switch both off, and the cosmetics announcement gives the mask
// its picture. The flag lives on the manager, where HealthSystem reads it through a pointer at
// each hit.
void InvincibilityFrame::OnFirstFrame() {
  if (GameManager* m = GameManager::Instance()) {
    m->TookDamage.Subscribe<&InvincibilityFrame::EnableInvincibilityFrame>(this);
  }
  CosmeticManager::OnLoadedCosmetics.Subscribe<&InvincibilityFrame::LoadMask>(this);
}

void InvincibilityFrame::EnableInvincibilityFrame() {
  GameManager* m = GameManager::Instance();
  // The last hit of a run starts nothing.
  if (m == nullptr || m->HealthSystem().GetHP() == 0) return;
  m->invicibilityFrame = true;
  if (platform::GameObject* effect = invincibilityEffect.Get()) effect->SetActive(true);
  // Hits during the wait raise no TookDamage, so they neither extend it nor schedule a second end.
  Schedule(&InvincibilityFrame::EndInvincibility, kDuration);
}

void InvincibilityFrame::EndInvincibility() {
  if (GameManager* m = GameManager::Instance()) m->invicibilityFrame = false;
  if (platform::GameObject* effect = invincibilityEffect.Get()) effect->SetActive(false);
}

void InvincibilityFrame::LoadMask(const std::string& type) {
  if (type != "Skin") return;
  auto* mask = GetComponent<platform::SpriteMask>();
  auto* switcher = GetComponent<CosmeticSwitcher>();
  CosmeticManager* skins = switcher != nullptr ? switcher->cosmeticManager.Get() : nullptr;
  if (mask == nullptr || skins == nullptr) return;
  auto item = skins->Equipped(type);
  if (!item) return;  // a damaged stored position: the mask keeps its scene picture
  mask->sprite = item->Icon;
  // Reached only once a picture is set; the early returns above stay subscribed, so a later
  // announcement can still supply it.
  CosmeticManager::OnLoadedCosmetics.Unsubscribe<&InvincibilityFrame::LoadMask>(this);
}
