// The synthesiser's sound recipes, rendered when they are accepted.
#include "fuzz/FuzzTarget.h"
#include "platform/audio/Synthesizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto clip = platform::SynthesizeClip(sparkbot::fuzz::Text(data, size), "fuzz", error);
  if (!clip && error.empty()) __builtin_trap();
  return 0;
}
