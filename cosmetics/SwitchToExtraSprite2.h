// Puts scenery picture 2 of the equipped item of its type on its object.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;

namespace Assets::Scripts::Cosmetics {

class SwitchToExtraSprite2 : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager, std::string type);

  void OnFirstFrame() override;
  // Reads its catalogue at its first frame, so it runs after the catalogues have loaded.
  int ExecutionOrder() const override;
  const char* TypeName() const override { return "SwitchToExtraSprite2"; }

 private:
  platform::Ref<CosmeticManager> cosmeticManager;
  std::string CosmeticType;
};

}  // namespace Assets::Scripts::Cosmetics
