// PCG32 (O'Neill), and the two ranges the game asks for.
#include "platform/core/Random.h"

namespace platform {

void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed ^ 0xda3e39cb94b95bdbULL;
  NextU32();
}

std::uint32_t Random::NextU32() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Range(float a, float b) {
  // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
  double u = UnitInterval(NextU32());
  return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  auto pick = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(a + static_cast<std::int64_t>(pick));
}

}  // namespace platform
