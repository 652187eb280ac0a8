// The window's place between launches: kept as "window.json" in the state folder (x, y, w, h in
// screen points and whether it was full screen), brought back onto a display that can show it.
// The geometry takes the display's usable rectangle, so it can be reasoned about without one.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>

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
// Keeps `now` (written whole, then renamed over the old file). In full screen `now` holds the
// windowed place to come back to; one with no place of its own (centred at the default size)
// keeps the windowed place from before, so leaving full screen on the next launch finds it.
void SavePlacement(const std::filesystem::path& stateDir, const Placement& now);

// Brings the window's inner corner (the corner the place is kept by) to where it was asked to be.
// Window managers differ in what they take an asked corner for: one puts its frame's corner there
// on a new window (which then stands lower and further right by its decorations, and would walk
// down the screen from start to start), another takes a new window's corner as the inner one but
// a move as the frame's. So the settler does not guess: it looks where the inner corner came to
// and asks again, shifted by what is missing, until it is there or it has asked `tries` times.
class CornerSettler {
 public:
  // The window was asked for `asked` so that its inner corner be at `want`. A centred place has
  // nothing to settle.
  void Start(SDL_Point want, SDL_Point asked, int tries = 3);
  bool Active() const { return active_; }
  // The inner corner is at `now`: the corner to ask for next, or nothing once it is where it was
  // wanted (or the tries are spent, when it stays where it is).
  std::optional<SDL_Point> Next(SDL_Point now);

 private:
  SDL_Point want_{0, 0};
  SDL_Point asked_{0, 0};
  int triesLeft_ = 0;
  bool active_ = false;
};

}  // namespace platform
