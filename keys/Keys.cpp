// The composed key families.
#include "keys/Keys.h"

namespace saved {

// "Skin" and "idle" give "Skinidle", the same key as kSkinIdle; changing the joining here would
// part the two and lose stored ownership.
std::string OwnershipKey(std::string_view typeName, std::string_view animationName) {
  std::string key(typeName);
  key += animationName;
  return key;
}

std::string EquippedKey(std::string_view typeName) {
  return "equipped" + std::string(typeName);
}

std::string TotalPurchasedKey(std::string_view typeName) {
  return "totalPurchased" + std::string(typeName);
}

}  // namespace saved
