// The one seedable random source. Its own generator (PCG32) so a seed gives the same run on
// every platform and standard library.
#pragma once

#include <cstdint>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // Uniform float in [a, b]; both bounds can come out.
  float Range(float a, float b);
  // Uniform integer in [a, b); b itself never comes out. Gives a when b <= a.
  int Range(int a, int b);
  // Maps a raw draw onto [0, 1] so that the lowest draw gives 0 and the highest gives 1.
  static double UnitInterval(std::uint32_t raw) {
    return static_cast<double>(raw >> 8) / static_cast<double>((1u << 24) - 1u);
  }

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace platform
