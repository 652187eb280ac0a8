// Where the program keeps what it reads and writes, by kind: saved data, a cache that can be
// thrown away, the window's place and the log (state), and the game's assets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sparkbot {

struct Folders {
  std::filesystem::path data;    // prefs.sqlite, games.sqlite, screenshots/
  std::filesystem::path cache;   // rasterised sprites
  std::filesystem::path state;   // window.json, sparkbot.log
  std::filesystem::path assets;  // config/, sprites/, audio/ ...
};

// The folders of the XDG base-directory rules under "sparkbot" ($XDG_DATA_HOME, $XDG_CACHE_HOME,
// $XDG_STATE_HOME, each falling back below $HOME), or everything under `dataDir` when given.
Folders UserFolders(const std::optional<std::filesystem::path>& dataDir);

// True when `dir` holds the game's assets (its config and sprites).
bool LooksLikeAssets(const std::filesystem::path& dir);

// The assets: `given` when set (an error when it holds no assets), else next to the program
// (a build tree links "assets" there), else "../share/sparkbot" of an installed program.
// `program` is the running executable's path. Empty with `error` set when none is found.
std::filesystem::path FindAssets(const std::optional<std::filesystem::path>& given,
                                 const std::filesystem::path& program, std::string& error);

// The running executable's path (from /proc/self/exe, else argv[0] made absolute).
std::filesystem::path ProgramPath(const char* argv0);

// A short text naming each folder, for --help.
std::string DescribeFolders(const Folders& folders);

}  // namespace sparkbot
