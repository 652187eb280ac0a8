// Scenery picture 2, applied at the first frame.
#include "cosmetics/SwitchToExtraSprite2.h"

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/ObjectSprite.h"

namespace Assets::Scripts::Cosmetics {

// SetCatalogue must run before the first frame, when the type's equipped item is looked up once
// and its extraSprite2 goes to this object.
void SwitchToExtraSprite2::SetCatalogue(CosmeticManager* manager, std::string type) {
  cosmeticManager = manager;
  CosmeticType = std::move(type);
}

int SwitchToExtraSprite2::ExecutionOrder() const {
  return CosmeticManager::kAfterCatalogueOrder;
}

void SwitchToExtraSprite2::OnFirstFrame() {
  CosmeticManager* manager = cosmeticManager.Get();
  if (manager == nullptr) return;
  // With nothing equipped for the type, the object's sprite is left alone.
  if (auto item = manager->Equipped(CosmeticType))
    cosmetics_detail::SetObjectSprite(gameObject, item->extraSprite2);
}

}  // namespace Assets::Scripts::Cosmetics
