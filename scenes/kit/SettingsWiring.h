// Wiring shared by the main menu's and the pause menu's pages: page switches and the settings
// sliders that act at once (volumes, render scale).
#pragma once

#include <functional>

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

// The six settings sliders both menus show, one under the other from height `top` down, `step`
// apart. The volumes and the render scale act at once.
struct SettingsSliders {
  platform::Slider* music;
  platform::Slider* sfx;
  platform::Slider* graphics;
  platform::Slider* renderScale;
  platform::Slider* size;
  platform::Slider* opacity;
};
SettingsSliders AddSettingsSliders(platform::Engine& engine, platform::GameObject* page, float top,
                                   float step = 160.0f);

// Leaving the page runs its save when a slider was moved while it was open, however it is left:
// its Back button, the back or pause key, a page opened from it, the scene closing. The sliders
// act the moment they move, so what the player heard and saw on the way out is what the next
// scene applies. A page looked at and left untouched stores nothing. Add it after whatever
// fills the sliders when the page opens.
void StoreOnLeave(platform::GameObject* page, const SettingsSliders& sliders, std::function<void()> save);

}  // namespace sparkbot::ui
