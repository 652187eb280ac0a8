// Records the game's sound mix to a WAVE file in game time: over an OpenAL device on its
// loopback output, it renders after every frame as much sound as the frame lasted, so a
// headless run at a fixed frame step is heard as a player would have heard it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/WaveFile.h"
#include "platform/core/Engine.h"

namespace platform {

class OpenALAudioDevice;

class MixRecorder {
 public:
  MixRecorder(std::shared_ptr<OpenALAudioDevice> device, int rate);
  ~MixRecorder();
  MixRecorder(const MixRecorder&) = delete;
  MixRecorder& operator=(const MixRecorder&) = delete;

  bool Open(const std::filesystem::path& file, std::string& error);
  // Renders `seconds` more of the mix into the file: call it once a frame with the frame's
  // real length, after the audio system told the device the frame's changes.
  void Advance(double seconds);
  // Finishes the file; false when part of it could not be written.
  bool Close();
  // How far the recording has come, in seconds: where a sound started now will be heard.
  double Seconds() const { return static_cast<double>(frames_) / rate_; }

 private:
  std::shared_ptr<OpenALAudioDevice> device_;
  int rate_;
  WaveWriter writer_;
  std::vector<float> buffer_;
  double due_ = 0.0;  // seconds asked for so far
  std::uint64_t frames_ = 0;
};

// An OpenAL device on its loopback output for a recording; null with `error` when this OpenAL
// cannot render to memory.
std::shared_ptr<OpenALAudioDevice> MakeRecordingDevice(Engine& engine, std::string& error, int rate = 44100);

}  // namespace platform
