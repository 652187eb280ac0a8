// Load time of the shipped clips: every recipe in assets/audio rendered from its text, one
// benchmark per clip and one for the whole folder (what a cold start of every scene would pay).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/Synthesizer.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Recipes() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(SPARKBOT_ASSET_DIR) / "audio")) {
    if (e.path().extension() == ".json") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void LoadOne(benchmark::State& state, fs::path file) {
  std::size_t frames = 0;
  for (auto _ : state) {
    std::string error;
    auto clip = platform::LoadClipRecipe(file, error);
    if (!clip) state.SkipWithError(error.c_str());
    frames = clip ? clip->Frames() : 0;
    benchmark::DoNotOptimize(clip);
  }
  state.counters["frames"] = static_cast<double>(frames);
}

void LoadAll(benchmark::State& state) {
  auto files = Recipes();
  for (auto _ : state) {
    for (const auto& f : files) {
      std::string error;
      benchmark::DoNotOptimize(platform::LoadClipRecipe(f, error));
    }
  }
  state.counters["clips"] = static_cast<double>(files.size());
}

const int registered = [] {
  for (const auto& f : Recipes()) {
    benchmark::RegisterBenchmark(("LoadClip/" + f.stem().string()).c_str(), LoadOne, f)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("LoadAllClips", LoadAll)->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
