// Cosmetic items read from their JSON, as the catalogue's loader reads them.
#include <nlohmann/json.hpp>

#include "cosmetics/CosmeticItem.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json j = nlohmann::json::parse(sparkbot::fuzz::Text(data, size), nullptr, false);
  if (j.is_discarded()) return 0;
  std::string error;
  auto item = ParseCosmeticItem(j, "fuzz.json", nullptr, nullptr, error);
  if (!item && error.empty()) __builtin_trap();
  return 0;
}
