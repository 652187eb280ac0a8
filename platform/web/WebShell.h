// The browser front end: the game drawn on the page's canvas with WebGL 2 (through SDL's
// emscripten video), one frame per animation frame of the page, nothing blocking it. The page's
// mouse, fingers, keys, gamepads and orientation sensor reach the input system and the UI; the
// saved data lives in the browser's IndexedDB, written back after every frame that changed it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Engine.h"

namespace platform {

struct WebOptions {
  // Called before every frame (the autoplayer queues its input here).
  std::function<void()> beforeFrame;
  // Called once when the page is hidden (another tab, the phone's home screen): a run pauses.
  std::function<void()> onHidden;
};

// The folder the page keeps between visits: mounted on IndexedDB and read back before main runs.
std::filesystem::path SavedDataFolder();

// The page address's query parameters (`?autoplay&seconds=20` gives autoplay="" and
// seconds="20").
std::map<std::string, std::string> PageParameters();

// A command line the page's tests send (Module.sparkbotDriver), answered with the reply text;
// none is taken when unset.
void SetPageCommands(std::function<std::string(const std::string&)> run);

// Writes a line to the browser's console (the test suite reads it there).
void ConsoleLine(const std::string& line);

// Makes the canvas's GL context and the backend, the screen and the application, calls
// `install` (the game's wiring) and `start` (the first scene), then hands the frames to the
// browser and returns at once; the page goes on running the game. Returns 0, or 1 with a message
// on the page when WebGL 2 cannot be had, 2 when `start` fails.
int RunWeb(Engine& engine, const WebOptions& options, const std::function<void(Engine&)>& install,
           const std::function<bool(Engine&)>& start);

}  // namespace platform
