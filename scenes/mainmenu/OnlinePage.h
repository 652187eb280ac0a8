// The main menu's "Online" page: the online highscore table, its status line and the name field.
#pragma once

#include "platform/core/Engine.h"
#include "platform/ui/Selectable.h"

namespace sparkbot {

struct OnlinePage {
  platform::GameObject* page;
  platform::Button* back;
};

// Builds the page under the canvas, shown; the caller links it to the home page and hides it.
OnlinePage BuildOnlinePage(platform::Engine& engine, platform::GameObject* canvas);

}  // namespace sparkbot
