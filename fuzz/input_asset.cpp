// The input-action asset read from text.
#include "fuzz/FuzzTarget.h"
#include "platform/input/InputAction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto asset = platform::InputActionAsset::Parse(sparkbot::fuzz::Text(data, size), error);
  if (!asset && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
