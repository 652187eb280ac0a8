// Cold start: from exec to the first drawn frame of the main menu, against coldstart_bare, a
// program that opens the same window with the same GL ES context, clears it and quits. Both run
// with --screenshot FILE --frames 1. Each reads its first frame back (which waits for the
// drawing to finish) and then creates the PNG, so the file's creation, seen through inotify,
// marks the first drawn frame on both sides. The time to the exit is reported beside it; it adds
// the PNG's encoding, which costs more for a picture than for a flat clear, and the teardown.
//
// The two alternate, so that a machine getting busier or quieter weighs on both alike; the
// figures are medians. Both get one untimed launch first: the cache is warm and the game's saved
// data exists, as on any launch after the first.
//
// BM_ColdStartEndless does the same for a start straight into a run (--scene Endless) by a player
// who has played before, so that the run itself is drawn, not the first-run help.
//
// Goals: the game's first frame at most 1.3x the bare program's on the main menu, 1.5x in a run.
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
  std::filesystem::path shot;
  std::vector<double> firstFrame, exit, cpu, firstCpu;
};

// `scene`: empty for the main menu.
void ColdStart(benchmark::State& state, const std::string& scene) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sparkbot-coldstart-" + std::to_string(::getpid()) + scene);
  std::filesystem::create_directories(dir);
  Launch game{{SPARKBOT_PROGRAM, "--data-dir", (dir / "data").string(), "--screenshot",
               (dir / "game.png").string(), "--frames", "1"},
              dir / "game.png"};
  if (!scene.empty()) {
    game.args.insert(game.args.end(), {"--scene", scene});
    // A player who has died before: a run opens on the arena, not on the first-run help.
    const std::filesystem::path script = dir / "returning.txt";
    std::FILE* f = std::fopen(script.c_str(), "w");
    const bool written = f != nullptr && std::fputs("set deaths int 1\n", f) >= 0;
    if (f != nullptr) std::fclose(f);
    if (!written || bench::RunProgram({SPARKBOT_PROGRAM, "--headless", "--data-dir", (dir / "data").string(),
                                       "--script", script.string()})
                            .exitCode != 0) {
      state.SkipWithError("could not set up a returning player's saved data");
      std::filesystem::remove_all(dir);
      return;
    }
  }
  Launch bare{{COLDSTART_BARE, "--screenshot", (dir / "bare.png").string(), "--frames", "1"},
              dir / "bare.png"};
  for (Launch* l : {&game, &bare}) {
    const bench::SpawnResult r = bench::RunProgram(l->args, l->shot);
    if (r.exitCode != 0 || r.fileSeconds < 0) {
      state.SkipWithError(
          (l->args[0] + " exited with " + std::to_string(r.exitCode) + " or wrote no picture").c_str());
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
      const bench::SpawnResult r = bench::RunProgram(l->args, l->shot);
      failed = failed || r.exitCode != 0 || r.fileSeconds < 0;
      l->firstFrame.push_back(r.fileSeconds);
      l->exit.push_back(r.seconds);
      l->cpu.push_back(r.cpuSeconds);
      l->firstCpu.push_back(r.fileCpuSeconds);
    }
  }
  std::filesystem::remove_all(dir);
  if (failed) {
    state.SkipWithError("a launch failed or wrote no picture");
    return;
  }
  const double gf = Median(game.firstFrame), bf = Median(bare.firstFrame);
  const double ge = Median(game.exit), be = Median(bare.exit);
  state.counters["game_first_ms"] = gf * 1e3;
  state.counters["bare_first_ms"] = bf * 1e3;
  state.counters["ratio"] = bf > 0 ? gf / bf : 0.0;
  state.counters["game_exit_ms"] = ge * 1e3;
  state.counters["bare_exit_ms"] = be * 1e3;
  state.counters["exit_ratio"] = be > 0 ? ge / be : 0.0;
  // The CPU time of all the process's threads up to the first frame: what the start costs the
  // machine, which a busy machine does not stretch as it stretches the wall time. And to the
  // exit, which adds the PNG's encoding (far more work for a picture than for a flat clear).
  const double gfc = Median(game.firstCpu), bfc = Median(bare.firstCpu);
  state.counters["game_first_cpu_ms"] = gfc * 1e3;
  state.counters["bare_first_cpu_ms"] = bfc * 1e3;
  state.counters["cpu_ratio"] = bfc > 0 ? gfc / bfc : 0.0;
  const double gc = Median(game.cpu), bc = Median(bare.cpu);
  state.counters["game_cpu_ms"] = gc * 1e3;
  state.counters["bare_cpu_ms"] = bc * 1e3;
  state.counters["exit_cpu_ratio"] = bc > 0 ? gc / bc : 0.0;
}
void BM_ColdStart(benchmark::State& state) {
  ColdStart(state, "");
}
BENCHMARK(BM_ColdStart)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColdStartEndless(benchmark::State& state) {
  ColdStart(state, "Endless");
}
BENCHMARK(BM_ColdStartEndless)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "cold-start-vs-bare-sdl",
                        .numerator = "BM_ColdStart/iterations:15/real_time",
                        .bound = 1.3,
                        .unit = "x",
                        .counter = "ratio"},
                       {.name = "cold-start-endless-vs-bare-sdl",
                        .numerator = "BM_ColdStartEndless/iterations:15/real_time",
                        .bound = 1.5,
                        .unit = "x",
                        .counter = "ratio"},
                       {.name = "cold-start-cpu-vs-bare-sdl",
                        .numerator = "BM_ColdStart/iterations:15/real_time",
                        .bound = 1.3,
                        .unit = "x",
                        .counter = "cpu_ratio"},
                       {.name = "cold-start-endless-cpu-vs-bare-sdl",
                        .numerator = "BM_ColdStartEndless/iterations:15/real_time",
                        .bound = 1.5,
                        .unit = "x",
                        .counter = "cpu_ratio"}});
}
