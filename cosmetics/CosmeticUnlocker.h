// Tells the player about skins earned by feats: whenever a catalogue is announced, finds the
// earned skins whose notice is due (by the stored best score, deaths and jumps, and each skin's
// notice-state key), marks them shown and puts up one notice panel per skin, 4 seconds apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

class CosmeticItem;
class CosmeticManager;
namespace platform {
struct Sprite;
}

class CosmeticUnlocker : public platform::GameScript {
 public:
  struct Wiring {
    CosmeticManager* skinCosmeticManager = nullptr;
    CosmeticManager* backgroundCosmeticManager = nullptr;
    std::shared_ptr<platform::Sprite> crownIcon;
    std::shared_ptr<platform::Sprite> trollIcon;
    // The notice panel; its root carries an UnlockedCosmeticScreen.
    platform::Template CosmeticUnlockedScreen;
  };
  void Wire(const Wiring& w);

  // Seconds between two notices, and how long one stays up.
  static constexpr float kNoticeSeconds = 4.0f;

  void OnLoadedCosmetics(const std::string& type);
  void RefreshUnlockedCosmetics();
  platform::TimedSequence ShowUnlockedCosmetics(std::vector<std::shared_ptr<CosmeticItem>> itemsToUnlock);
  void UnlockCosmetic(const std::string& message, const std::shared_ptr<platform::Sprite>& sprite);

  void OnActivated() override;
  void OnDeactivated() override;
  const char* TypeName() const override { return "CosmeticUnlocker"; }

 private:
  platform::Ref<CosmeticManager> skinCosmeticManager;
  platform::Ref<CosmeticManager> backgroundCosmeticManager;
  std::shared_ptr<platform::Sprite> crownIcon;
  std::shared_ptr<platform::Sprite> trollIcon;
  platform::Template CosmeticUnlockedScreen;
  bool listening_ = false;
};
