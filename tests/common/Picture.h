// A PNG read back as pixels, for the tests that look at what the game drew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sparkbot::test {

// RGBA rows, top row first; empty when the file could not be read.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  bool Empty() const { return rgba.empty(); }
  const std::uint8_t* At(int x, int y) const { return &rgba[4 * (static_cast<std::size_t>(y) * w + x)]; }
  // The colour of a pixel as 0xRRGGBB.
  std::uint32_t Rgb(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  // The grey level of a pixel, 0..255.
  double Grey(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return (p[0] + p[1] + p[2]) / 3.0;
  }
};

Picture ReadPicture(const std::filesystem::path& png);

}  // namespace sparkbot::test
