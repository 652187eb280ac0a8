// Window memory: the game's resident size after 240 frames of the main menu and after 600 frames
// (five seconds) of a bot's run of the Endless scene, against coldstart_bare's after 240 frames,
// each a whole process in a window of the display. rss_probe, preloaded into each, reads
// /proc/self at that swap and ends the process, so both sides are measured alike and neither
// program carries a line for it. Each side is the median of three launches; a first launch of the
// game fills its caches (sprites, clips, shader binaries) and saved data, as on any launch after
// the first, and its player has died before, so the run plays without the first-run help.
//
// Goal: the game at most 2x the bare program in both scenes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/common/GoalMain.h"

namespace {

namespace fs = std::filesystem;

struct Reading {
  bool ok = false;
  nlohmann::json report;  // rss_probe's: rssKiB, anonKiB, fileKiB, shmemKiB, top
};

// Runs `args` with the probe preloaded, ending it at swap `frames`; gives the probe's report.
Reading Measure(const std::vector<std::string>& args, int frames, const fs::path& out) {
  fs::remove(out);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("LD_PRELOAD", RSS_PROBE, 1);
    setenv("RSS_PROBE_FRAMES", std::to_string(frames).c_str(), 1);
    setenv("RSS_PROBE_OUT", out.c_str(), 1);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    if (quiet != nullptr) {
      dup2(fileno(quiet), 1);
      dup2(fileno(quiet), 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Reading r;
  if (pid < 0) return r;
  // A program that never reaches its swap (no window shown) is stopped after two minutes.
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
  std::ifstream in(out);
  r.report = nlohmann::json::parse(in, nullptr, false);
  r.ok = r.report.is_object() && r.report.contains("rssKiB");
  return r;
}

struct Side {
  const char* name;
  std::vector<std::string> args;
  int frames;
};

class Scratch {
 public:
  Scratch() : dir_(fs::temp_directory_path() / ("sparkbot-window-rss-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A player who has died before: the Endless run plays at once.
    std::ofstream(dir_ / "setup.txt") << "set deaths int 1\n";
    const std::string setup = (dir_ / "setup.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
      std::FILE* quiet = std::fopen("/dev/null", "w");
      if (quiet != nullptr) dup2(fileno(quiet), 1);
      execl(SPARKBOT_PROGRAM, SPARKBOT_PROGRAM, "--headless", "--data-dir", Data().c_str(), "--script",
            setup.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ready_ = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~Scratch() { fs::remove_all(dir_); }
  bool Ready() const { return ready_; }
  std::string Data() const { return (dir_ / "data").string(); }
  fs::path Out() const { return dir_ / "rss.json"; }

 private:
  fs::path dir_;
  bool ready_ = false;
};

Side SideFor(int which, const Scratch& s) {
  switch (which) {
    case 0:
      return {"bare", {COLDSTART_BARE, "--frames", "100000000"}, 240};
    case 1:
      return {"main menu", {SPARKBOT_PROGRAM, "--data-dir", s.Data()}, 240};
    default:
      return {"Endless", {SPARKBOT_PROGRAM, "--data-dir", s.Data(), "--autoplay", "--seed", "3"}, 600};
  }
}

void BM_WindowRss(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Scratch scratch;
  if (!scratch.Ready()) {
    state.SkipWithError("the game could not prepare its saved data");
    return;
  }
  const Side side = SideFor(static_cast<int>(state.range(0)), scratch);
  state.SetLabel(side.name);
  // The first launch fills the caches and is not counted.
  if (!Measure(side.args, side.frames, scratch.Out()).ok) {
    state.SkipWithError((std::string(side.name) + ": the program did not reach its frame").c_str());
    return;
  }
  std::vector<Reading> readings;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) readings.push_back(Measure(side.args, side.frames, scratch.Out()));
  }
  std::erase_if(readings, [](const Reading& r) { return !r.ok; });
  if (readings.empty()) {
    state.SkipWithError((std::string(side.name) + ": no launch reached its frame").c_str());
    return;
  }
  std::sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
    return a.report["rssKiB"].get<long>() < b.report["rssKiB"].get<long>();
  });
  const nlohmann::json& median = readings[readings.size() / 2].report;
  for (const char* k : {"rssKiB", "anonKiB", "fileKiB", "shmemKiB"}) {
    state.counters[k] = median.value(k, 0.0);
  }
  // Where the memory is, for whoever reads the output: the mappings that hold the most.
  std::fprintf(stderr, "%s after %d frames: %ld KiB resident; largest mappings:\n", side.name, side.frames,
               median["rssKiB"].get<long>());
  int shown = 0;
  for (const auto& m : median.value("top", nlohmann::json::array())) {
    if (shown++ == 6) break;
    std::fprintf(stderr, "  %8ld KiB  %s\n", m.value("rssKiB", 0L), m.value("what", std::string()).c_str());
  }
}
BENCHMARK(BM_WindowRss)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "window-rss-main-menu-vs-bare",
                        .numerator = "BM_WindowRss/1/iterations:1",
                        .denominator = "BM_WindowRss/0/iterations:1",
                        .bound = 2.0,
                        .unit = "x",
                        .counter = "rssKiB"},
                       {.name = "window-rss-endless-vs-bare",
                        .numerator = "BM_WindowRss/2/iterations:1",
                        .denominator = "BM_WindowRss/0/iterations:1",
                        .bound = 2.0,
                        .unit = "x",
                        .counter = "rssKiB"}});
}
