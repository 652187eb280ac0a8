// The catalogue of one cosmetic type ("Skin" or "Background") in a scene: loads the items at
// its first frame, puts them in menu order, announces the catalogue, counts the owned items into
// the store and announces the count. The two announcements are class-wide, heard by every
// listener of every manager, who tell the catalogues apart by the type name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cosmetics/CosmeticItem.h"
#include "platform/core/Event.h"
#include "platform/core/GameScript.h"

class CosmeticManager : public platform::GameScript {
 public:
  using LoadedCosmetics = platform::Event<const std::string&>;
  using CountedCosmetics = platform::Event<const std::string&>;

  static inline LoadedCosmetics OnLoadedCosmetics;
  static inline CountedCosmetics OnCountedCosmetics;

  // Listeners subscribe in their own first frame, so they run before the catalogues; scripts
  // that read a catalogue at their first frame run after them.
  static constexpr int kCatalogueOrder = 100;
  static constexpr int kAfterCatalogueOrder = 200;

  std::vector<std::shared_ptr<CosmeticItem>> cosmetics;
  std::string typeOfCosmetic;
  int Index = 0;

  const std::vector<std::shared_ptr<CosmeticItem>>& Cosmetics() const { return cosmetics; }

  // Load, order, announce and count.
  void LoadSkinsFromFolder();
  void CalculateOwnedCosmetics();

  // The item at the stored "equipped" position of this catalogue's type; null (with a log line)
  // when the stored position lies outside the catalogue.
  std::shared_ptr<CosmeticItem> Equipped(const std::string& typeName) const;

  void OnFirstFrame() override { LoadSkinsFromFolder(); }
  int ExecutionOrder() const override { return kCatalogueOrder; }
  const char* TypeName() const override { return "CosmeticManager"; }
  void Describe(nlohmann::json& out) const override;
};

// Menu order: ascending menuOrder, equal orders in load order, and only orders 0 .. n-1 of the
// n loaded items kept.
std::vector<std::shared_ptr<CosmeticItem>> OrderCatalogue(
    const std::vector<std::shared_ptr<CosmeticItem>>& loaded);
