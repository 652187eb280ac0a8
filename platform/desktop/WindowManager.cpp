// Kept apart from the shell: the X headers define names (None, Bool, Status) that other headers
// use.
#include "platform/desktop/WindowManager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

// Without an X11 window to ask about, the answer is true; false comes only from an X display.
bool UnderWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, so it is set before the query.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return true;
  Display* display = info.info.x11.display;
  // True means look up without creating: None shows that no client has named this atom.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data);
  // The call also succeeds when the property is absent, with type None, so rc alone is not enough.
  const bool announced = rc == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return announced;
#else
  (void)window;
  return true;
#endif
}

}  // namespace platform
