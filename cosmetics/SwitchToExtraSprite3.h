// Puts scenery picture 3 of the equipped item of its type on its object.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;

namespace Assets::Scripts::Cosmetics {

class SwitchToExtraSprite3 : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager, std::string type);

  void OnFirstFrame() override;
  // Reads its catalogue at its first frame, so it runs after the catalogues have loaded.
  int ExecutionOrder() const override;
  const char* TypeName() const override { return "SwitchToExtraSprite3"; }

 private:
  platform::Ref<CosmeticManager> cosmeticManager;
  std::string CosmeticType;
};

}  // namespace Assets::Scripts::Cosmetics
