// An idle page: the game's window standing on the main menu, nobody touching it, drawn by the
// software GL driver under whatever display there is (Xvfb here). What the whole process burns
// there, in cores: its CPU time (every thread, the software rasteriser's too) over 10 s of wall
// time, after a few seconds for the start to settle. On a laptop or a phone that is the battery.
//
// Goal: at most a quarter of a core.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/GoalMain.h"

namespace {

constexpr double kSettleSeconds = 3.0;
constexpr double kMeasureSeconds = 10.0;

double CpuSeconds(pid_t pid) {
  clockid_t clock{};
  timespec ts{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0) return -1.0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_MenuIdle(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sparkbot-idle-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::vector<double> cores;
  for (auto _ : state) {
    std::vector<std::string> args = {SPARKBOT_PROGRAM, "--windowed", "540x960", "--data-dir",
                                     dir.string(),     "--log",      "none"};
    const pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (pid < 0) {
      state.SkipWithError("could not start the game");
      break;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const double cpu0 = CpuSeconds(pid);
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
    const double cpu1 = CpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (cpu0 < 0 || cpu1 < 0) {
      state.SkipWithError("the game ended before the measure did");
      break;
    }
    cores.push_back((cpu1 - cpu0) / wall);
    state.SetIterationTime(wall);
  }
  std::filesystem::remove_all(dir);
  if (cores.empty()) return;
  std::sort(cores.begin(), cores.end());
  state.counters["cores"] = cores[cores.size() / 2];
}
BENCHMARK(BM_MenuIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "menu-idle-cpu-cores",
                        .numerator = "BM_MenuIdle/iterations:1/manual_time",
                        .bound = 0.25,
                        .counter = "cores"}});
}
