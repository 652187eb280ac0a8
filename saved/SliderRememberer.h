// Fills the settings page's six sliders from the stored settings each time the page opens.
// Setting a slider notifies its listeners, so the mix and the renderer follow at once.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Slider;
}

class SliderRememberer : public platform::GameScript {
 public:
  void SetSliders(platform::Slider* graphics, platform::Slider* sfx, platform::Slider* music,
                  platform::Slider* renderScale, platform::Slider* size, platform::Slider* opacity);

  void OnActivated() override;
  const char* TypeName() const override { return "SliderRememberer"; }

 private:
  platform::Ref<platform::Slider> graphics;
  platform::Ref<platform::Slider> sfx;
  platform::Ref<platform::Slider> music;
  platform::Ref<platform::Slider> renderScale;
  platform::Ref<platform::Slider> size;
  platform::Ref<platform::Slider> opacity;
};
