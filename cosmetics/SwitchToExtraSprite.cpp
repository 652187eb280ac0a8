// The scenery pictures of the equipped item, applied on a catalogue announcement or at the first
// frame.
#include "cosmetics/SwitchToExtraSprite.h"

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/ObjectSprite.h"

namespace Assets::Scripts::Cosmetics {

SwitchToExtraSprite1::SwitchToExtraSprite1()
    : ExtraSpriteSwitch(&CosmeticItem::extraSprite1, When::OnAnnouncement) {}
SwitchToExtraSprite2::SwitchToExtraSprite2()
    : ExtraSpriteSwitch(&CosmeticItem::extraSprite2, When::AtFirstFrame) {}
SwitchToExtraSprite3::SwitchToExtraSprite3()
    : ExtraSpriteSwitch(&CosmeticItem::extraSprite3, When::AtFirstFrame) {}

void ExtraSpriteSwitch::SetCatalogue(CosmeticManager* manager, std::string type) {
  cosmeticManager = manager;
  CosmeticType = std::move(type);
}

int ExtraSpriteSwitch::ExecutionOrder() const {
  // Reading the catalogue at the first frame needs it loaded; a listener subscribes before it is.
  return when_ == When::AtFirstFrame ? CosmeticManager::kAfterCatalogueOrder : GameScript::ExecutionOrder();
}

void ExtraSpriteSwitch::OnFirstFrame() {
  if (when_ == When::AtFirstFrame) {
    Apply();
    return;
  }
  CosmeticManager::OnLoadedCosmetics.Subscribe<&ExtraSpriteSwitch::OnLoadedCosmetics>(this);
}

void ExtraSpriteSwitch::OnLoadedCosmetics(const std::string& /*type*/) {
  CosmeticManager* manager = cosmeticManager.Get();
  if (manager == nullptr || manager->cosmetics.empty()) return;  // a later announcement brings it
  if (Apply()) CosmeticManager::OnLoadedCosmetics.Unsubscribe<&ExtraSpriteSwitch::OnLoadedCosmetics>(this);
}

bool ExtraSpriteSwitch::Apply() {
  CosmeticManager* manager = cosmeticManager.Get();
  if (manager == nullptr) return false;
  auto item = manager->Equipped(CosmeticType);
  if (!item) return false;
  cosmetics_detail::SetObjectSprite(gameObject, (*item).*picture_);
  return true;
}

}  // namespace Assets::Scripts::Cosmetics
