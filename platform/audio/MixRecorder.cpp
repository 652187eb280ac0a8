// The mix's recording, frame by frame.
#include "platform/audio/MixRecorder.h"

#include <cmath>

#include "platform/audio/OpenALAudioDevice.h"

namespace platform {

// The rate must equal the device's loopback rate: Advance counts frames at this rate, while the
// device renders at its own.
MixRecorder::MixRecorder(std::shared_ptr<OpenALAudioDevice> device, int rate)
    : device_(std::move(device)), rate_(rate) {}

// The result is lost here, so a caller who needs to know about a failed write calls Close itself.
MixRecorder::~MixRecorder() {
  Close();
}

bool MixRecorder::Open(const std::filesystem::path& file, std::string& error) {
  return writer_.Open(file, 2, rate_, error);
}

void MixRecorder::Advance(double seconds) {
  if (!writer_.IsOpen() || seconds <= 0.0) return;
  due_ += seconds;
  // Whole frames only; the fraction left over is rendered with the next frame's sound.
  const auto target = static_cast<std::uint64_t>(std::llround(due_ * rate_));
  // A step too short to reach another whole frame waits in due_. At 44100 Hz, steps of 1/64 s are
  // 689.0625 frames each: the first renders 689, the eighth 690, so rounding never adds up.
  if (target <= frames_) return;
  const std::size_t n = static_cast<std::size_t>(target - frames_);
  buffer_.resize(2 * n);
  device_->Render(buffer_.data(), static_cast<int>(n));
  writer_.Write(buffer_.data(), n);
  frames_ = target;
}

bool MixRecorder::Close() {
  return writer_.Close();
}

// The device keeps a pointer to the engine's log, so the engine must outlive it.
std::shared_ptr<OpenALAudioDevice> MakeRecordingDevice(Engine& engine, std::string& error, int rate) {
  auto device = std::make_shared<OpenALAudioDevice>(
      OpenALOptions{.loopback = true, .loopbackRate = rate, .log = &engine.log});
  if (device->IsOpen()) return device;
  error = "this sound library cannot render to memory, so the mix cannot be recorded";
  return nullptr;
}

}  // namespace platform
