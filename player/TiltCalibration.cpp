// The calibration countdown.
#include "player/TiltCalibration.h"

#include <charconv>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Graphic.h"

namespace {

float SidewaysReading() {
  if (platform::InputSystem* input = platform::InputSystem::Current()) {
    if (auto* sensor = input->First<platform::Accelerometer>()) return sensor->acceleration().x;
  }
  return 0.0f;  // no sensor: the phone counts as lying flat, as the tilt input reads it
}

}  // namespace

std::string TiltCalibration::OffsetText(float x) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

void TiltCalibration::OnActivated() {
  timer = 6.0f;
  firstTime = true;
  // assign(count, char): g++ 12 warns falsely about assigning a literal here in release builds.
  if (platform::Text* t = timerText.Get()) t->text.assign(1, '5');
}

void TiltCalibration::OnFrame() {
  // Real time, so the countdown also runs over the paused game.
  timer -= engine().time.unscaledDeltaTime;
  const int n = static_cast<int>(timer);
  platform::Text* text = timerText.Get();
  if (n > 0) {
    if (text != nullptr) text->text = std::to_string(n);
  } else if (firstTime) {
    const float x = SidewaysReading();
    engine().prefs().WriteFloat("CalibratedTilt", x);
    if (text != nullptr) {
      // Appended piece by piece: g++ 12 warns falsely about operator+ on strings in release builds.
      std::string done = "Done! (offset: ";
      done.append(OffsetText(x));
      done.push_back(')');
      text->text = std::move(done);
    }
    firstTime = false;
  } else if (timer < -1.0f) {
    gameObject->SetActive(false);
  }
}
