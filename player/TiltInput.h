// The tilt control method: the phone's sideways acceleration, relative to the calibrated
// neutral reading and scaled by the sensitivity, steers the robot. Readings within the dead zone
// of the neutral one count as level.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class MovementScript;

class TiltInput : public platform::GameScript {
 public:
  float deadzone = 0.0f;
  float sensitivity = 3.0f;
  float calibratedTilt = 0.0f;
  platform::Ref<MovementScript> movement;

  void ReadTiltSettings();
  // The movement value of a sideways reading with the current settings.
  float ValueOf(float acceleration) const;

  void OnActivated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "TiltInput"; }
};
