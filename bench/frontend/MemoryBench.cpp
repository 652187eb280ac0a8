// Whether a long headless run stays flat in memory: the program's peak resident size after 120
// game-minutes of the endless scene against the same after 10, each a whole process of its own
// (peak RSS from wait4), in a scratch data folder.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/GoalMain.h"

namespace {

// The peak resident size in KiB of one headless run of `seconds` game seconds; -1 on failure.
long PeakKiB(int seconds) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sparkbot-rss-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string secs = std::to_string(seconds);
  std::vector<std::string> args = {SPARKBOT_PROGRAM, "--headless", "--scene",    "Endless",
                                   "--seconds",      secs,         "--data-dir", dir.string()};
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::filesystem::remove_all(dir);
    return -1;
  }
  std::filesystem::remove_all(dir);
  return usage.ru_maxrss;
}

void BM_HeadlessPeakRss(benchmark::State& state) {
  const int minutes = static_cast<int>(state.range(0));
  long kib = 0;
  for (auto _ : state) kib = PeakKiB(minutes * 60);
  if (kib < 0) state.SkipWithError("the program did not run");
  state.counters["peakKiB"] = static_cast<double>(kib);
}
BENCHMARK(BM_HeadlessPeakRss)->Arg(10)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "headless-rss-120-vs-10-game-minutes",
                        .numerator = "BM_HeadlessPeakRss/120/iterations:1",
                        .denominator = "BM_HeadlessPeakRss/10/iterations:1",
                        .bound = 1.1,
                        .unit = "x",
                        .counter = "peakKiB"}});
}
