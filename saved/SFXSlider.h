// Puts the stored effects level on its slider whenever the slider's panel opens.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Slider;
}

class SFXSlider : public platform::GameScript {
 public:
  void SetSlider(platform::Slider* s);

  void OnActivated() override;
  const char* TypeName() const override { return "SFXSlider"; }

 private:
  platform::Ref<platform::Slider> slider;
};
