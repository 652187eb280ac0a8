// The size the X server gives a window, which is not always what SDL believes of it (SDL takes a
// full-screen request for done even where nobody carries it out). {-1, -1} off X.
#pragma once

#include <SDL.h>

namespace platform::test {

SDL_Point RealWindowSize(SDL_Window* window);

}  // namespace platform::test
