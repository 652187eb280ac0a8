// The cosmetic catalogue of one type.
#include "cosmetics/CosmeticManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

// Loads one type's items, puts them in menu order, announces them, then stores and announces how
// many are owned. The stored "equipped" number is a position in the ordered list, so ordering has
// to come before the first announcement, whose listeners may call Equipped at once. An empty load
// ends before either announcement.
std::vector<std::shared_ptr<CosmeticItem>> OrderCatalogue(
    const std::vector<std::shared_ptr<CosmeticItem>>& loaded) {
  std::vector<std::shared_ptr<CosmeticItem>> ordered;
  const int n = static_cast<int>(loaded.size());
  for (int p = 0; p < n; ++p) {
    for (const auto& item : loaded) {
      // With three items of orders 2, 0 and 5 the result is 0, 2: p stops at 2, so the item of
      // order 5 is dropped.
      if (item && item->MenuOrder() == p) ordered.push_back(item);
    }
  }
  return ordered;
}

void CosmeticManager::LoadSkinsFromFolder() {
  auto loaded = engine().resources.LoadAll<CosmeticItem>(typeOfCosmetic);
  cosmetics = loaded;
  if (loaded.empty()) return;
  cosmetics = OrderCatalogue(loaded);
  OnLoadedCosmetics.Raise(typeOfCosmetic);
  CalculateOwnedCosmetics();
}

void CosmeticManager::CalculateOwnedCosmetics() {
  if (cosmetics.empty()) return;
  auto& prefs = engine().prefs();
  int owned = 0;
  for (const auto& item : cosmetics) {
    // The key is the type followed by the animation name, and only a stored 1 counts as owned. The
    // count starts from zero on each call, so repeated calls do not add up.
    if (prefs.ReadInt(typeOfCosmetic + item->AnimationName(), 0) == 1) ++owned;
  }
  prefs.WriteInt("totalPurchased" + typeOfCosmetic, owned);
  OnCountedCosmetics.Raise(typeOfCosmetic);
}

std::shared_ptr<CosmeticItem> CosmeticManager::Equipped(const std::string& typeName) const {
  const std::string key = "equipped" + typeName;
  // With nothing stored the index is 0, which equips the first item of the menu.
  const int index = engine().prefs().ReadInt(key, 0);
  if (index >= 0 && index < static_cast<int>(cosmetics.size()))
    return cosmetics[static_cast<std::size_t>(index)];
  if (!cosmetics.empty()) {
    engine().log.Write("stored \"" + key + "\" " + std::to_string(index) + " is outside the " +
                       typeOfCosmetic + " catalogue of " + std::to_string(cosmetics.size()) +
                       "; nothing applied");
  }
  return nullptr;
}

void CosmeticManager::Describe(nlohmann::json& out) const {
  out["typeOfCosmetic"] = typeOfCosmetic;
  out["count"] = cosmetics.size();
  out["Index"] = Index;
  auto names = nlohmann::json::array();
  for (const auto& item : cosmetics) names.push_back(item->AnimationName());
  out["cosmetics"] = names;
}
