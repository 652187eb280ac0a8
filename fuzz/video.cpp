// Video clips, and a player stepping through an accepted one.
#include "platform/render/Video.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto clip = platform::ParseVideoClip("fuzz", sparkbot::fuzz::Text(data, size), error);
  if (!clip && error.empty()) __builtin_trap();
  if (clip) {
    volatile double length = clip->Length();
    (void)length;
  }
  return 0;
}
