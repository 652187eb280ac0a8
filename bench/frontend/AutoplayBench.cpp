// The headless autoplayer: how many seconds of the game one real second simulates, at the
// game's 120 frames per second. Each run is a fresh game as `sparkbot --headless --autoplay`
// makes it (the whole wiring, the saved data in SQLite, seed 1), playing "Endless" for up to
// 120 s; only the run itself is timed, not the engine's set-up. Game seconds are frames / 120:
// a slow-motion stretch costs as many frames as a normal one.
//
// Goal: at least 500x real time.
//
// A build without the autoplayer times the Endless scene with its spawner running and nobody
// playing, kept alive in its invincibility frame (the label says so).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/GoalMain.h"
#include "platform/core/Engine.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "run/GameManager.h"
#include "scenes/Game.h"
#ifdef HAVE_SPARKBOT_AUTOPLAYER
#include "app/Autoplayer.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFps = 120;
constexpr double kSeconds = 120.0;

void BM_Autoplay(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sparkbot-autoplay-" + std::to_string(::getpid()));
  std::vector<double> speeds;
  double gameSeconds = 0.0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    platform::Engine engine;
    engine.random.Seed(1);
    std::string notice;
    std::shared_ptr<platform::SqlitePreferenceStore> store =
        platform::SqlitePreferenceStore::Open(platform::SqlitePreferenceStore::DefaultPath(dir), &notice);
    if (!store) {
      state.SkipWithError("cannot open the preference store");
      break;
    }
    engine.SetPreferenceStore(store);
    sparkbot::InstallGame(engine, sparkbot::GameOptions{.headless = true, .preferencesFile = store->File()});

    const std::uint64_t firstFrame = engine.time.frameCount;
    const auto start = Clock::now();
#ifdef HAVE_SPARKBOT_AUTOPLAYER
    sparkbot::AutoplaySummary summary;
    const bool ok = sparkbot::PlayAutoplayRun(engine, kSeconds, kFps, summary);
#else
    const bool ok = engine.LoadSceneNow("Endless");
    for (long i = 0; ok && i < static_cast<long>(kSeconds * kFps); ++i) {
      if (GameManager* m = GameManager::Instance()) m->invicibilityFrame = true;
      engine.Frame(1.0 / kFps);
    }
#endif
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("no Endless scene");
      break;
    }
    state.SetIterationTime(wall);
    const double simulated = static_cast<double>(engine.time.frameCount - firstFrame) / kFps;
    gameSeconds += simulated;
    speeds.push_back(wall > 0 ? simulated / wall : 0.0);
#ifdef HAVE_SPARKBOT_AUTOPLAYER
    state.counters["score"] = summary.score;
    state.counters["survived_s"] = summary.timeSurvived;
#endif
  }
  std::filesystem::remove_all(dir);
  if (speeds.empty()) return;
  std::sort(speeds.begin(), speeds.end());
  state.counters["speed"] = speeds[speeds.size() / 2];
  state.counters["game_s_per_run"] = gameSeconds / static_cast<double>(speeds.size());
#ifndef HAVE_SPARKBOT_AUTOPLAYER
  state.SetLabel("no autoplayer in this build: Endless with its spawner, nobody playing");
#endif
}
BENCHMARK(BM_Autoplay)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "autoplay-speed",
                        .numerator = "BM_Autoplay/iterations:5/manual_time",
                        .bound = 500,
                        .lessIsBetter = false,
                        .unit = "x",
                        .counter = "speed"}});
}
