// Cold start: from exec to the first drawn frame of the main menu, against coldstart_bare, a
// program that opens the same window with the same GL ES context, clears it and quits. Both run
// with --screenshot FILE --frames 1: each writes its first frame as a PNG and exits, so the time
// from the fork to the collected exit covers the same steps on both sides, and the ratio is
// what the game adds (its libraries, the saved data, the assets, the scene).
//
// The two alternate, so that a machine getting busier or quieter weighs on both alike; the
// figures are medians. Both get one untimed launch first: the cache is warm and the game's saved
// data exists, as on any launch after the first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/GoalMain.h"
#include "bench/frontend/Spawn.h"

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  return v.size() % 2 == 1 ? v[mid] : (v[mid - 1] + v[mid]) / 2.0;
}

struct Launch {
  std::vector<std::string> args;
  std::vector<double> times;
};

void BM_ColdStart(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sparkbot-coldstart-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Launch game{{SPARKBOT_PROGRAM, "--data-dir", (dir / "data").string(), "--screenshot", (dir / "game.png").string(),
               "--frames", "1"},
              {}};
  Launch bare{{COLDSTART_BARE, "--screenshot", (dir / "bare.png").string(), "--frames", "1"}, {}};
  for (Launch* l : {&game, &bare}) {
    const bench::SpawnResult r = bench::RunProgram(l->args);
    if (r.exitCode != 0) {
      state.SkipWithError((l->args[0] + " exited with " + std::to_string(r.exitCode)).c_str());
      std::filesystem::remove_all(dir);
      return;
    }
  }
  bool failed = false;
  long pair = 0;
  for (auto _ : state) {
    // Alternate which goes first, so neither always runs just after the other.
    Launch* order[2] = {&game, &bare};
    if (pair++ % 2 == 1) std::swap(order[0], order[1]);
    for (Launch* l : order) {
      const bench::SpawnResult r = bench::RunProgram(l->args);
      failed = failed || r.exitCode != 0;
      l->times.push_back(r.seconds);
    }
  }
  std::filesystem::remove_all(dir);
  if (failed) {
    state.SkipWithError("a launch failed");
    return;
  }
  const double g = Median(game.times), b = Median(bare.times);
  state.counters["game_ms"] = g * 1e3;
  state.counters["bare_ms"] = b * 1e3;
  state.counters["ratio"] = b > 0 ? g / b : 0.0;
}
BENCHMARK(BM_ColdStart)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "cold-start-vs-bare-sdl",
                        .numerator = "BM_ColdStart/iterations:15/real_time",
                        .bound = 1.5,
                        .unit = "x",
                        .counter = "ratio"}});
}
