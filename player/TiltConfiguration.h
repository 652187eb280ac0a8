// The tilt settings page: sliders for the sensitivity and the dead zone, and a button that
// forgets the stored neutral reading.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Slider;
}

class TiltConfiguration : public platform::GameScript {
 public:
  platform::Ref<platform::Slider> sensitivity;
  platform::Ref<platform::Slider> deadzone;
  platform::Ref<platform::GameObject> resetCalibration;

  // Stores both sliders; the page calls it whenever one of them changes.
  void SaveSliders();
  void ResetCalibration();

  void OnActivated() override;
  const char* TypeName() const override { return "TiltConfiguration"; }
};
