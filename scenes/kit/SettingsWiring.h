// Wiring shared by the main menu's and the pause menu's pages: page switches and the settings
// sliders that act at once (volumes, render scale).
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace sparkbot::ui {

// The button hides `from` and shows `to` (either may be null).
void LinkPages(platform::Button* button, platform::GameObject* from, platform::GameObject* to);

// A volume slider moves the mix parameter at once; its lowest position is the mix's silence.
void FollowVolume(platform::Slider* slider, const char* parameter);

// A render-scale slider sets the render scale at once.
void FollowRenderScale(platform::Slider* slider);

// The six settings sliders both menus show, one under the other from height `top` down, 160
// apart. The volumes and the render scale act at once.
struct SettingsSliders {
  platform::Slider* music;
  platform::Slider* sfx;
  platform::Slider* graphics;
  platform::Slider* renderScale;
  platform::Slider* size;
  platform::Slider* opacity;
};
SettingsSliders AddSettingsSliders(platform::Engine& engine, platform::GameObject* page, float top);

}  // namespace sparkbot::ui
