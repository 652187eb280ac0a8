// The entry point every fuzz target defines: one input, any bytes; returns 0. A target must never
// crash, hang or trip a sanitizer, whatever it is fed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace sparkbot::fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace sparkbot::fuzz
