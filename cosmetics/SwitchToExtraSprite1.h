// Puts scenery picture 1 of the equipped item of its type on its object.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;

namespace Assets::Scripts::Cosmetics {

class SwitchToExtraSprite1 : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager, std::string type);

  // Listener of the catalogue announcements: the first one it hears applies the picture, once
  // its own catalogue holds the equipped item.
  void OnLoadedCosmetics(const std::string& type);

  void OnFirstFrame() override;
  const char* TypeName() const override { return "SwitchToExtraSprite1"; }

 private:
  platform::Ref<CosmeticManager> cosmeticManager;
  std::string CosmeticType;
};

}  // namespace Assets::Scripts::Cosmetics
