// Scenery picture 3, applied at the first frame.
#include "cosmetics/SwitchToExtraSprite3.h"

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/ObjectSprite.h"

namespace Assets::Scripts::Cosmetics {

// The manager and type stored by SetCatalogue are read just once, at the first frame, so setting
// them later leaves the object's sprite unchanged.
void SwitchToExtraSprite3::SetCatalogue(CosmeticManager* manager, std::string type) {
  cosmeticManager = manager;
  CosmeticType = std::move(type);
}

int SwitchToExtraSprite3::ExecutionOrder() const {
  return CosmeticManager::kAfterCatalogueOrder;
}

void SwitchToExtraSprite3::OnFirstFrame() {
  CosmeticManager* manager = cosmeticManager.Get();
  // Without a live manager the object keeps its present sprite.
  if (manager == nullptr) return;
  if (auto item = manager->Equipped(CosmeticType))
    cosmetics_detail::SetObjectSprite(gameObject, item->extraSprite3);
}

}  // namespace Assets::Scripts::Cosmetics
