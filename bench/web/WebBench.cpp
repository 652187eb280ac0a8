// The web page in headless Chromium at 540 x 960 (see web_bench.py, which measures):
//   goal web-endless-frame: the median frame of an autoplayed run at the page's default look,
//                           at most one 60 Hz frame
//   goal web-first-frame:   from navigation to the main menu's first frame with nothing cached,
//                           at most 3 s
// Built first with `make web` (the libraries come from their cache outside the clone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

namespace {

nlohmann::json gFigures;
std::string gError;

std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  if (pclose(p) != 0) gError = "\"" + command + "\" failed";
  return out;
}

void BM_WebPage(benchmark::State& state) {
  const std::string src = SPARKBOT_SOURCE_DIR;
  for (auto _ : state) {
    if (std::system(("make -C '" + src + "' --no-print-directory web >&2").c_str()) != 0) {
      state.SkipWithError("make web failed");
      return;
    }
    const std::string out = Run("/usr/bin/python3 '" + src + "/bench/web/web_bench.py' --web '" + src +
                                "/build/web' --server '" SPARKBOT_SCORES "'");
    const auto line = out.rfind('{');
    gFigures =
        nlohmann::json::parse(line == std::string::npos ? std::string() : out.substr(line), nullptr, false);
    if (!gError.empty() || !gFigures.is_object()) {
      state.SkipWithError(gError.empty() ? "no figures from web_bench.py" : gError.c_str());
      return;
    }
    state.SetIterationTime(gFigures["frame_ms"].get<double>() / 1000.0);
  }
  if (gFigures.is_object()) {
    state.counters["frame_ms"] = gFigures["frame_ms"].get<double>();
    state.counters["mean_frame_ms"] = gFigures["mean_frame_ms"].get<double>();
    state.counters["first_frame_s"] = gFigures["first_frame_s"].get<double>();
  }
}
BENCHMARK(BM_WebPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!gFigures.is_object()) {
    std::printf("goal web-endless-frame: not measured (%s)\n", gError.c_str());
    std::printf("goal web-first-frame: not measured (%s)\n", gError.c_str());
    return 1;
  }
  std::printf("goal web-endless-frame: %.1f ms (target <= 16.7 ms)\n", gFigures["frame_ms"].get<double>());
  std::printf("goal web-first-frame: %.2f s (target <= 3 s)\n", gFigures["first_frame_s"].get<double>());
  return 0;
}
