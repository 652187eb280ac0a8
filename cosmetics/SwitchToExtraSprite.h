// The scenery scripts: each puts one picture (extraSprite1, 2 or 3) of the equipped item of its
// type on its object. SwitchToExtraSprite1 waits for a catalogue announcement; the other two read
// their catalogue at their first frame, after the catalogues have loaded.
#pragma once

#include <memory>
#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticItem;
class CosmeticManager;

namespace platform {
struct Sprite;
}

namespace Assets::Scripts::Cosmetics {

// What the three share; which picture, and when, is the only difference between them.
class ExtraSpriteSwitch : public platform::GameScript {
 public:
  void SetCatalogue(CosmeticManager* manager, std::string type);

  void OnFirstFrame() override;
  int ExecutionOrder() const override;

 protected:
  using Picture = std::shared_ptr<platform::Sprite> CosmeticItem::*;
  enum class When { OnAnnouncement, AtFirstFrame };
  ExtraSpriteSwitch(Picture picture, When when) : picture_(picture), when_(when) {}

  // Listener of the catalogue announcements: the first one it hears applies the picture, once
  // its own catalogue holds the equipped item.
  void OnLoadedCosmetics(const std::string& type);

 private:
  // Puts the picture on; false when there is no equipped item to take it from.
  bool Apply();

  Picture picture_;
  When when_;
  platform::Ref<CosmeticManager> cosmeticManager;
  std::string CosmeticType;
};

class SwitchToExtraSprite1 final : public ExtraSpriteSwitch {
 public:
  SwitchToExtraSprite1();
  using ExtraSpriteSwitch::OnLoadedCosmetics;
  const char* TypeName() const override { return "SwitchToExtraSprite1"; }
};

class SwitchToExtraSprite2 final : public ExtraSpriteSwitch {
 public:
  SwitchToExtraSprite2();
  const char* TypeName() const override { return "SwitchToExtraSprite2"; }
};

class SwitchToExtraSprite3 final : public ExtraSpriteSwitch {
 public:
  SwitchToExtraSprite3();
  const char* TypeName() const override { return "SwitchToExtraSprite3"; }
};

}  // namespace Assets::Scripts::Cosmetics
