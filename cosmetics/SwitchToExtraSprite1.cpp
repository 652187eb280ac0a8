// Scenery picture 1, applied on a catalogue announcement.
#include "cosmetics/SwitchToExtraSprite1.h"

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/ObjectSprite.h"

namespace Assets::Scripts::Cosmetics {

// Waits for an announcement at which its own catalogue can supply the equipped item, puts that
// item's extraSprite1 on its object, then stops listening. SetCatalogue has to come before that
// announcement.
void SwitchToExtraSprite1::SetCatalogue(CosmeticManager* manager, std::string type) {
  cosmeticManager = manager;
  CosmeticType = std::move(type);
}

void SwitchToExtraSprite1::OnFirstFrame() {
  CosmeticManager::OnLoadedCosmetics.Subscribe<&SwitchToExtraSprite1::OnLoadedCosmetics>(this);
}

void SwitchToExtraSprite1::OnLoadedCosmetics(const std::string& /*type*/) {
  CosmeticManager* manager = cosmeticManager.Get();
  if (manager == nullptr || manager->cosmetics.empty()) return;  // a later announcement brings it
  auto item = manager->Equipped(CosmeticType);
  if (!item) return;
  cosmetics_detail::SetObjectSprite(gameObject, item->extraSprite1);
  // Reached only with an item in hand; one without a picture ends the listening too, as
  // SetObjectSprite's result is not consulted.
  CosmeticManager::OnLoadedCosmetics.Unsubscribe<&SwitchToExtraSprite1::OnLoadedCosmetics>(this);
}

}  // namespace Assets::Scripts::Cosmetics
