// The tilt settings page and the calibration panel, with their scripts, as both the main menu's
// settings and the pause menu's settings page offer them. The caller wires the page's back
// button to its own menu's way back.
#pragma once

#include "platform/core/Engine.h"
#include "platform/ui/Selectable.h"

namespace sparkbot::ui {

struct TiltPages {
  platform::GameObject* configuration;  // "TiltConfiguration": sensitivity, dead zone, calibrate, forget
  platform::GameObject* calibration;    // "TiltCalibration": the countdown panel, which closes itself
  platform::Button* back;               // "TiltConfiguration/Back"
};

// Both pages under `canvas`, both shown; the caller hides them. The settings page's centre stands
// `y` units above the canvas's (a page with a logo over it goes lower).
TiltPages AddTiltPages(platform::Engine& engine, platform::GameObject* canvas, float y = 0.0f);

}  // namespace sparkbot::ui
