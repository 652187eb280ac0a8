// Gives the on-screen controls the size and opacity chosen in the settings, each time they show.
#pragma once

#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

class ApplyControlsSizeAndOpacity : public platform::GameScript {
 public:
  std::vector<platform::Ref<platform::Image>> uiElementsToChangeOpacityOf;
  std::vector<platform::Ref<platform::Text>> textElementsToChangeOpacityOf;
  platform::Ref<platform::GameObject> Lbuttons;
  platform::Ref<platform::GameObject> Rbuttons;

  void OnActivated() override;
  const char* TypeName() const override { return "ApplyControlsSizeAndOpacity"; }
};
