// Puts the stored post-processing strength on its slider whenever the slider's panel opens.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Slider;
}

class PostProcessingSlider : public platform::GameScript {
 public:
  void SetSlider(platform::Slider* s);

  void OnActivated() override;
  const char* TypeName() const override { return "PostProcessingSlider"; }

 private:
  platform::Ref<platform::Slider> slider;
};
