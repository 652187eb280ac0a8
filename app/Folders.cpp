// Where the program keeps its files, by kind.
#include "app/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace sparkbot {

namespace fs = std::filesystem;

namespace {

// Works out the per-user folders for data, cache and state, and finds the folder the assets are
// read from. UserFolders leaves assets empty; the caller fills it from FindAssets, which looks
// around the executable that ProgramPath names. Home and XdgDir supply the places used when no
// data folder is given. No folder is created here, so a returned path need not exist yet.
fs::path Home() {
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') return env;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

// An XDG variable counts only when it is an absolute path; else the rules' default below home.
fs::path XdgDir(const char* variable, const fs::path& fallbackBelowHome) {
  // XDG_CACHE_HOME=/var/c gives /var/c/sparkbot; a relative value such as "c" is passed over.
  if (const char* v = std::getenv(variable); v != nullptr && fs::path(v).is_absolute()) {
    return fs::path(v) / "sparkbot";
  }
  return Home() / fallbackBelowHome / "sparkbot";
}

}  // namespace

Folders UserFolders(const std::optional<fs::path>& dataDir) {
  // With /tmp/x, data and state are both /tmp/x itself and the cache is /tmp/x/cache, so file
  // names in data and state must not clash.
  if (dataDir) return {*dataDir, *dataDir / "cache", *dataDir, {}};
  return {XdgDir("XDG_DATA_HOME", fs::path(".local") / "share"),
          XdgDir("XDG_CACHE_HOME", ".cache"),
          XdgDir("XDG_STATE_HOME", fs::path(".local") / "state"),
          {}};
}

bool LooksLikeAssets(const fs::path& dir) {
  std::error_code ec;
  // The error_code overloads make a missing or unreadable path count as "no" instead of throwing.
  return fs::is_regular_file(dir / "config" / "game.json", ec) && fs::is_directory(dir / "sprites", ec);
}

fs::path FindAssets(const std::optional<fs::path>& given, const fs::path& program, std::string& error) {
  // A folder named by the user is final: if it fails, the search below is not tried.
  if (given) {
    std::error_code ec;
    if (!fs::is_directory(*given, ec)) {
      error = "--assets names \"" + given->string() + "\", which is not a folder";
      return {};
    }
    if (!LooksLikeAssets(*given)) {
      error = "--assets names \"" + given->string() +
              "\", which does not hold the game's assets (no config/game.json and sprites/)";
      return {};
    }
    return fs::absolute(*given, ec);
  }
  fs::path here = program.parent_path();
  // For /opt/sb/bin/sparkbot this tries /opt/sb/bin/assets, then /opt/sb/share/sparkbot; the first
  // match wins.
  for (const fs::path& candidate : {here / "assets", here.parent_path() / "share" / "sparkbot"}) {
    if (LooksLikeAssets(candidate)) return candidate.lexically_normal();
  }
  error = "cannot find the game's assets next to " + program.string() + " or in " +
          (here.parent_path() / "share" / "sparkbot").lexically_normal().string() +
          "; name them with --assets DIR";
  return {};
}

fs::path ProgramPath(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self;
  return fs::absolute(argv0 != nullptr ? argv0 : "sparkbot", ec);
}

std::string DescribeFolders(const Folders& f) {
  auto line = [](const char* what, const fs::path& p) {
    return std::string("  ") + what + (p.empty() ? std::string("(not found)") : p.string()) + "\n";
  };
  return "folders:\n" + line("saved data  ", f.data) + line("cache       ", f.cache) +
         line("state, log  ", f.state) + line("assets      ", f.assets);
}

}  // namespace sparkbot
