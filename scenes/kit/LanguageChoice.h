// The language the game's texts are shown in: the stored choice, or on a first launch the
// system's when the game has it; and the Settings page's button that switches it.
#pragma once

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Selectable.h"

namespace sparkbot::ui {

// Shows the stored language. Without one, `system` (a code such as "de", empty when the system
// names none or the caller leaves it to English) is shown and stored when the catalogue holds it.
void ApplyLanguage(platform::Engine& engine, const std::string& system);

// A button labelled with the shown language's own name; each click shows and stores the next.
platform::Button* AddLanguageButton(platform::Engine& engine, platform::GameObject* page, float x, float y,
                                    float width);

}  // namespace sparkbot::ui
