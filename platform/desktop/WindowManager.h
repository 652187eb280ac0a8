// Whether a window manager looks after the game's window. Without one (a bare X server), asking
// the window system for full screen changes only what SDL believes of the window, not the window:
// the shell then covers the display itself.
#pragma once

#include <SDL.h>

namespace platform {

// False only on an X server where no window manager announces itself (no
// _NET_SUPPORTING_WM_CHECK on the root window); any other window system is taken as managed.
bool UnderWindowManager(SDL_Window* window);

}  // namespace platform
