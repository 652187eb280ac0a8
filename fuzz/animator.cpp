// Animator controllers.
#include "platform/render/Animator.h"
#include "fuzz/FuzzTarget.h"

// Parses the bytes as a controller and traps if one is refused with an empty error text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto controller = platform::ParseAnimatorController("fuzz", sparkbot::fuzz::Text(data, size), error);
  if (!controller && error.empty()) __builtin_trap();
  return 0;
}
