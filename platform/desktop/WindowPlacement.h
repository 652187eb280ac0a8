// The window's place between launches: kept as "window.json" in the state folder (x, y, w, h in
// screen points and whether it was full screen), brought back onto a display that can show it.
// The geometry takes the display's usable rectangle, so it can be reasoned about without one.
#pragma once

#include <SDL.h>

#include <filesystem>

#include "platform/core/Log.h"

namespace platform {

inline constexpr int kDefaultWindowWidth = 540;
inline constexpr int kDefaultWindowHeight = 960;

struct Placement {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int w = kDefaultWindowWidth;
  int h = kDefaultWindowHeight;
  bool fullscreen = false;
};

// The default window on a display whose usable part is `usable`: centred, portrait at the game's
// shape, 540 x 960 where that fits, else 90 % of the usable height (or width), never below
// 180 x 320. No display (an empty rectangle): 540 x 960.
Placement DefaultPlacement(const SDL_Rect& usable);
// A remembered window that no longer fits `usable` (a smaller or a missing screen) shrunk to fit,
// keeping its shape, and moved fully onto it. A centred window, or no display, stays as it is.
Placement BringOnto(Placement p, const SDL_Rect& usable);

// The usable part (without panels and docks) of the display that shows most of `r`, else of the
// first display; empty without a video system.
SDL_Rect UsableBoundsFor(const SDL_Rect& r);

// The kept placement brought on screen, else the default for the first display. An unreadable
// file is logged; a size below 200 or above 16384 points is taken for a damaged file.
Placement LoadPlacement(const std::filesystem::path& stateDir, Log& log);
// Keeps `now` (written whole, then renamed over the old file). Full screen keeps the windowed
// place from before, so leaving full screen on the next launch finds it.
void SavePlacement(const std::filesystem::path& stateDir, const Placement& now);

}  // namespace platform
