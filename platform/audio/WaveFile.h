// WAVE files of rendered sound: a writer that appends 32-bit float frames as they are rendered
// (a run's recording) and a reader for 16-bit and float files, for measuring them afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class WaveWriter {
 public:
  WaveWriter() = default;
  ~WaveWriter();
  WaveWriter(const WaveWriter&) = delete;
  WaveWriter& operator=(const WaveWriter&) = delete;

  // Starts the file; false with `error` naming the file when it cannot be written.
  bool Open(const std::filesystem::path& file, int channels, int rate, std::string& error);
  // Appends interleaved frames.
  bool Write(const float* samples, std::size_t frames);
  // Puts the lengths into the header and closes the file; false when a write was lost.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  int channels_ = 2;
  std::uint64_t frames_ = 0;
  bool failed_ = false;
};

struct WaveData {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved, full scale ±1
};

// Reads a PCM (16-bit) or IEEE float (32-bit) WAVE file; false with `error` saying why.
bool ReadWaveFile(const std::filesystem::path& file, WaveData& out, std::string& error);

}  // namespace platform
