// The program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sparkbot {

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  int fps = 120;
  std::uint64_t seed = 1;
  bool seedGiven = false;
  std::optional<std::string> dataDir;
  std::string log = "";               // "", "none", "stderr" or a file path
  std::optional<std::string> script;  // a file, or "-" for standard input
  std::optional<std::string> assets;
  double seconds = -1.0;  // how long a headless run without script lasts
  bool autoplay = false;
  std::optional<std::string> screenshot;
  int frames = 120;  // frames before the screenshot
  bool fullscreen = false;
  std::optional<std::pair<int, int>> windowed;
  bool runInBackground = false;
  std::string scene;                       // first scene, when not the main menu
  std::optional<std::string> recordAudio;  // a headless run's mix, as a WAVE file
  bool profile = false;                    // time every frame's phases and print a summary at the end
};

// Parses argv; on a bad argument returns false with a message naming it.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string UsageText();

}  // namespace sparkbot
