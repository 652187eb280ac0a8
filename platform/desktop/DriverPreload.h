// The libraries a window's GL context loads (the driver, and the compiler a software driver
// brings along) take a good part of a start to load and relocate. The shell names them in the
// cache folder once it has made a context, and the next start opens them on a helper thread while
// the video system starts, so that the context finds them loaded.
#pragma once

#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The shared objects loaded in this process, by path, in the order the loader took them.
std::vector<std::string> LoadedLibraries();

// The list kept in the cache folder, one path a line. A line is kept only when it names a system
// library: an absolute path to a regular file that, like its folder, only its owner root may
// change. Anything else in the file (or a file that cannot be read) is left out.
std::vector<std::string> ReadDriverList(const std::filesystem::path& file);
bool WriteDriverList(const std::filesystem::path& file, const std::vector<std::string>& libraries);

// What to keep after a window was opened. `listed`: what the start preloaded (empty when there
// was no list); `loaded`: what opening the window loaded, preloads included. No list yet: the
// loaded ones become the list. A list that missed a library (the driver changed) is dropped, so
// that the next start loads without it and names afresh what the driver needs. Otherwise the
// list stands.
enum class DriverListChange { Keep, Write, Drop };
DriverListChange DecideDriverList(const std::vector<std::string>& listed,
                                  const std::vector<std::string>& loaded);

class DriverPreload {
 public:
  DriverPreload() = default;
  DriverPreload(const DriverPreload&) = delete;
  DriverPreload& operator=(const DriverPreload&) = delete;
  ~DriverPreload();

  // Notes what is loaded now and starts opening the listed libraries, the last loaded first, on
  // a thread of their own. An empty `file`: nothing is preloaded nor kept.
  void Start(const std::filesystem::path& file);
  // The window and its context are made: waits for the thread, and writes or drops the list as
  // DecideDriverList says.
  void Finish();

 private:
  std::filesystem::path file_;
  std::set<std::string> before_;
  std::vector<std::string> listed_;
  std::future<void> opening_;
  bool started_ = false;
};

}  // namespace platform
