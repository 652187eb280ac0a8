// The desktop front end: an SDL2 window with a GL ES 3 context, the game drawn letter-boxed in
// portrait, device events fed to the input system and the UI, full screen on F11 / Alt+Enter,
// screenshots on F12, the frame-time overlay on F3, the window's place remembered, and the loop held still
// while the window is minimised or hidden.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Engine.h"

namespace platform {

struct DesktopOptions {
  bool fullscreen = false;
  std::optional<std::pair<int, int>> windowed;  // window size in screen points
  bool runInBackground = false;
  std::optional<std::filesystem::path> screenshot;  // write frame `frames` here and quit
  int frames = 120;
  std::filesystem::path dataDir;   // F12 screenshots and the controller mapping file
  std::filesystem::path cacheDir;  // rasterised sprites (thrown away freely)
  std::filesystem::path stateDir;  // the window's place between launches
  std::filesystem::path iconFile;  // the window's icon (a PNG); none when empty or unreadable
  std::string title = "Sparkbot";
  // Called before every frame (the autoplayer queues its input here).
  std::function<void()> beforeFrame;
  // When set, every frame's profile is recorded here, swap included.
  ProfileRecorder* profile = nullptr;
};

// Opens the window, makes the GL backend and the desktop screen and application, then calls
// `install` (the game's wiring) and `start` (the first scene), and runs until the player quits.
// Returns the process exit code; a window or GL context that cannot be made is reported on
// stderr and gives 1.
int RunDesktop(Engine& engine, const DesktopOptions& options, const std::function<void(Engine&)>& install,
               const std::function<bool(Engine&)>& start);

}  // namespace platform
