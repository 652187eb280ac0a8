// Size and opacity of the on-screen controls.
#include "player/ApplyControlsSizeAndOpacity.h"

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"

// Reads two stored values and writes them onto the listed images, texts and button groups,
// skipping empty references. With nothing stored, opacity is 0.5 and scale is 1.
void ApplyControlsSizeAndOpacity::OnActivated() {
  auto& prefs = engine().prefs();
  const float opacity = prefs.ReadFloat("UIOpacity", 0.5f);
  const float size = prefs.ReadFloat("UISize", 1.0f);
  // The whole colour is replaced, not just its alpha, so these elements turn white.
  const platform::Color tint{1.0f, 1.0f, 1.0f, opacity};
  for (auto& image : uiElementsToChangeOpacityOf) {
    if (platform::Image* i = image.Get()) i->color = tint;
  }
  for (auto& text : textElementsToChangeOpacityOf) {
    if (platform::Text* t = text.Get()) t->color = tint;
  }
  for (auto* group : {Rbuttons.Get(), Lbuttons.Get()}) {
    if (group != nullptr) group->transform.localScale = {size, size};
  }
}
