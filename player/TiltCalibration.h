// The calibration panel: a five-second countdown, then the phone's sideways reading becomes
// the neutral tilt, and the panel closes itself two seconds later.
#pragma once

#include <string>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class TiltCalibration : public platform::GameScript {
 public:
  float timer = 6.0f;
  bool firstTime = true;
  platform::Ref<platform::Text> timerText;

  // The offset as the panel shows it: the shortest text that reads back as the same float.
  static std::string OffsetText(float x);

  void OnActivated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "TiltCalibration"; }
};
