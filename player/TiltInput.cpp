// The tilt's value.
#include "player/TiltInput.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InputSystem.h"
#include "player/FindPlayer.h"

void TiltInput::OnActivated() {
  movement = player_detail::FindPlayerMovement(engine());
  ReadTiltSettings();
}

void TiltInput::ReadTiltSettings() {
  auto& prefs = engine().prefs();
  calibratedTilt = prefs.ReadFloat("CalibratedTilt", 0.0f);
  deadzone = prefs.ReadFloat("tiltDeadzone", 0.0f);
  sensitivity = prefs.ReadFloat("tiltSensitivity", 3.0f);
}

float TiltInput::ValueOf(float acceleration) const {
  const float offset = acceleration - calibratedTilt;
  // The dead zone cuts a hand's tremble around the neutral position; beyond it the tilt counts
  // in full, so the sensitivity means the same with or without a dead zone.
  if (std::fabs(offset) <= deadzone) return 0.0f;
  const float value = offset * sensitivity;
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, -1.0f, 1.0f);
}

void TiltInput::OnFrame() {
  MovementScript* m = movement.Get();
  if (m == nullptr) return;
  float x = 0.0f;
  if (platform::InputSystem* input = platform::InputSystem::Current()) {
    if (auto* sensor = input->First<platform::Accelerometer>()) x = sensor->acceleration().x;
  }
  m->MovementFunction(ValueOf(x));
}
