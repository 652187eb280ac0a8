// The equipped skin on the player.
#include "cosmetics/CosmeticSwitcher.h"

#include <nlohmann/json.hpp>

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/ObjectSprite.h"
#include "platform/core/Engine.h"
#include "platform/render/Animator.h"

// Puts the equipped skin on the player once the catalogue is announced, then stops listening. The
// subscription must be in place before the manager loads, or the announcement is missed. An
// animated skin plays the state named after it, and BuildSkinController makes states under those
// same names; a skin without a clip shows its icon.
void CosmeticSwitcher::OnFirstFrame() {
  animator = GetComponent<platform::Animator>();
  CosmeticManager::OnLoadedCosmetics.Subscribe<&CosmeticSwitcher::WhenCosmeticsAreLoaded>(this);
}

void CosmeticSwitcher::WhenCosmeticsAreLoaded(const std::string& type) {
  // Managers of every type raise this one event, so other catalogues are ignored.
  if (type != "Skin") return;
  CosmeticManager* manager = cosmeticManager.Get();
  if (manager == nullptr) return;
  // A stored position outside the catalogue applies nothing and keeps listening.
  std::shared_ptr<CosmeticItem> item = manager->Equipped(CosmeticType);
  if (!item) return;
  cosmeticItem = item;

  platform::Animator* anim = animator.Get();
  if (item->cosmetic) {
    if (anim != nullptr) {
      anim->SetEnabled(true);
      anim->Play(item->AnimationName(), 0, 1.0f);
    }
  } else {
    if (anim != nullptr) anim->SetEnabled(false);
    cosmetics_detail::SetObjectSprite(gameObject, item->Icon);
  }
  // Needs both a template on the item and this object's own effects switch.
  if (item->effects && effects) engine().InstantiateLocal(item->effects, gameObject);
  CosmeticManager::OnLoadedCosmetics.Unsubscribe<&CosmeticSwitcher::WhenCosmeticsAreLoaded>(this);
}

void CosmeticSwitcher::Describe(nlohmann::json& out) const {
  out["skin"] = cosmeticItem ? cosmeticItem->AnimationName() : std::string();
  out["effects"] = effects;
}

std::shared_ptr<platform::AnimatorController> BuildSkinController(
    const std::vector<std::shared_ptr<CosmeticItem>>& skins) {
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->name = "PlayerSkins";
  for (const auto& skin : skins) {
    // States are found by name, so the first skin with a given name wins and later ones are
    // skipped, as are skins without a clip.
    if (!skin || !skin->cosmetic || controller->Find(skin->AnimationName()) != nullptr) continue;
    // A copy, because the item shares its state: clearing the sprites here leaves the catalogue's
    // own state untouched.
    platform::AnimatorState state = *skin->cosmetic;
    state.name = skin->AnimationName();
    state.sprites.clear();
    state.spritesResolved = false;
    controller->states.push_back(std::move(state));
  }
  return controller;
}
