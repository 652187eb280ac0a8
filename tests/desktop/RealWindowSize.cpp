// Apart from the tests: the X headers define names (None, Bool, Status) other headers use.
#include "tests/desktop/RealWindowSize.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform::test {

SDL_Point RealWindowSize(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes a;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) != 0)
      return {a.width, a.height};
  }
#endif
  (void)window;
  return {-1, -1};
}

}  // namespace platform::test
