// Puts the equipped skin on the player: its animation, or its still picture when it has none,
// and the skin's effect object where this switcher takes effects. Applied once per scene, on the
// skin catalogue's announcement.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cosmetics/CosmeticItem.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticManager;
namespace platform {
class Animator;
struct AnimatorController;
}  // namespace platform

class CosmeticSwitcher : public platform::GameScript {
 private:
  platform::Ref<platform::Animator> animator;

 public:
  platform::Ref<CosmeticManager> cosmeticManager;

 private:
  std::string CosmeticType = "Skin";

 public:
  std::shared_ptr<CosmeticItem> cosmeticItem;
  bool effects = false;

  void SetCosmeticType(std::string type) { CosmeticType = std::move(type); }
  const std::string& GetCosmeticType() const { return CosmeticType; }

  void WhenCosmeticsAreLoaded(const std::string& type);

  void OnFirstFrame() override;
  const char* TypeName() const override { return "CosmeticSwitcher"; }
  void Describe(nlohmann::json& out) const override;
};

// The player's animation controller: one state per animated skin, named by the skin's animation
// name, as the switcher plays them. Still skins get no state.
std::shared_ptr<platform::AnimatorController> BuildSkinController(
    const std::vector<std::shared_ptr<CosmeticItem>>& skins);
