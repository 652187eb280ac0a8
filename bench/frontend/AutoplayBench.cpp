// The headless autoplayer: how many seconds of the game one real second simulates, at the
// game's 120 frames per second. Each run is a fresh game as `sparkbot --headless --autoplay`
// makes it (the whole wiring, the saved data in SQLite, seed 1), playing "Endless" for up to
// 120 s; only the run itself is timed, not the engine's set-up. Game seconds are frames / 120:
// a slow-motion stretch costs as many frames as a normal one.
//
// Goal: at least 500x real time, for the whole run as a player's launch would make it: the
// scene's start (where the cosmetics load and their music is synthesised) included.
// BM_AutoplaySteady reports the same bot's speed once the scene runs, from its second second on.
//
// A build without the autoplayer times the Endless scene with its spawner running and nobody
// playing, kept alive in its invincibility frame (the label says so).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "bench/common/GoalMain.h"
#include "platform/core/Engine.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "run/GameManager.h"
#include "scenes/Game.h"

// A fresh game on the engine: the program's headless wiring and its saved data in SQLite.

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFps = 120;
constexpr double kSeconds = 120.0;

std::filesystem::path DataDir() {
  return std::filesystem::temp_directory_path() / ("sparkbot-autoplay-" + std::to_string(::getpid()));
}

bool SetUpGame(platform::Engine& engine, const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  engine.random.Seed(1);
  std::string notice;
  std::shared_ptr<platform::SqlitePreferenceStore> store =
      platform::SqlitePreferenceStore::Open(platform::SqlitePreferenceStore::DefaultPath(dir), &notice);
  if (!store) return false;
  engine.SetPreferenceStore(store);
  sparkbot::InstallGame(engine, sparkbot::GameOptions{.headless = true, .preferencesFile = store->File()});
  return true;
}

void BM_Autoplay(benchmark::State& state) {
  const std::filesystem::path dir = DataDir();
  std::vector<double> speeds;
  double gameSeconds = 0.0;
  for (auto _ : state) {
    platform::Engine engine;
    if (!SetUpGame(engine, dir)) {
      state.SkipWithError("cannot open the preference store");
      break;
    }

    const std::uint64_t firstFrame = engine.time.frameCount;
    const auto start = Clock::now();
    sparkbot::AutoplaySummary summary;
    const bool ok = sparkbot::PlayAutoplayRun(engine, kSeconds, kFps, summary);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("no Endless scene");
      break;
    }
    state.SetIterationTime(wall);
    const double simulated = static_cast<double>(engine.time.frameCount - firstFrame) / kFps;
    gameSeconds += simulated;
    speeds.push_back(wall > 0 ? simulated / wall : 0.0);
    state.counters["score"] = summary.score;
    state.counters["survived_s"] = summary.timeSurvived;
  }
  std::filesystem::remove_all(dir);
  if (speeds.empty()) return;
  std::sort(speeds.begin(), speeds.end());
  state.counters["speed"] = speeds[speeds.size() / 2];
  state.counters["game_s_per_run"] = gameSeconds / static_cast<double>(speeds.size());
}
BENCHMARK(BM_Autoplay)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bot's loop as PlayAutoplayRun runs it, with the clock started after the first second:
// what a frame of play costs once the scene's start is behind it.
//
// Also counted: the longest frame of the run's start (the scene's load, which a player's game
// makes at the end of the menu's last frame, or any frame of the first second), and the
// preference store's reads in the steady frames: those after the first second in which nothing
// was written to the store, nor in the frame before (a pickup that pays a coin writes, its
// readers read after it, and a setting kept in memory is read once again after any write).
void BM_AutoplaySteady(benchmark::State& state) {
  const std::filesystem::path dir = DataDir();
  std::vector<double> speeds, worstStarts;
  double startMs = 0.0;
  std::uint64_t steadyFrames = 0, steadyReads = 0;
  for (auto _ : state) {
    platform::Engine engine;
    if (!SetUpGame(engine, dir)) {
      state.SkipWithError("cannot open the preference store");
      break;
    }
    const platform::PreferenceStore& prefs = engine.prefs();
    const std::uint64_t seed = engine.random.NextU32();
    const auto begin = Clock::now();
    if (!engine.LoadSceneNow("Endless")) {
      state.SkipWithError("no Endless scene");
      break;
    }
    double worstStart = std::chrono::duration<double>(Clock::now() - begin).count();
    sparkbot::Autoplayer bot(engine, seed);
    long frame = 0;
    auto steadyFrom = begin;
    std::uint64_t changesBefore = prefs.Changes();
    for (; frame < static_cast<long>(kSeconds * kFps); ++frame) {
      const auto frameStart = Clock::now();
      if (frame == kFps) steadyFrom = frameStart;
      const std::uint64_t reads = prefs.Reads(), changes = prefs.Changes();
      const bool wroteBefore = changes != changesBefore;
      changesBefore = changes;
      bot.Step();
      engine.Frame(1.0 / kFps);
      if (frame < kFps) {
        worstStart = std::max(worstStart, std::chrono::duration<double>(Clock::now() - frameStart).count());
      } else if (prefs.Changes() == changes && !wroteBefore) {
        ++steadyFrames;
        steadyReads += prefs.Reads() - reads;
      }
      GameManager* m = GameManager::Instance();
      if (m != nullptr && m->GameOver()) break;
    }
    const auto end = Clock::now();
    const double steady = std::chrono::duration<double>(end - steadyFrom).count();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    startMs += std::chrono::duration<double>(steadyFrom - begin).count() * 1e3;
    worstStarts.push_back(worstStart * 1e3);
    if (frame > kFps && steady > 0) speeds.push_back(static_cast<double>(frame - kFps) / kFps / steady);
  }
  std::filesystem::remove_all(dir);
  if (speeds.empty()) return;
  std::sort(speeds.begin(), speeds.end());
  std::sort(worstStarts.begin(), worstStarts.end());
  state.counters["steady_speed"] = speeds[speeds.size() / 2];
  state.counters["first_second_ms"] = startMs / static_cast<double>(state.iterations());
  // The median over the runs of each run's worst start frame.
  state.counters["worst_start_frame_ms"] = worstStarts[worstStarts.size() / 2];
  state.counters["steady_frames"] = static_cast<double>(steadyFrames);
  state.counters["store_reads_per_steady_frame"] =
      steadyFrames > 0 ? static_cast<double>(steadyReads) / static_cast<double>(steadyFrames) : 0.0;
}
BENCHMARK(BM_AutoplaySteady)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "autoplay-speed",
                        .numerator = "BM_Autoplay/iterations:5/manual_time",
                        .bound = 500,
                        .lessIsBetter = false,
                        .unit = "x",
                        .counter = "speed"},
                       {.name = "store-reads-per-steady-frame",
                        .numerator = "BM_AutoplaySteady/iterations:5/manual_time",
                        .bound = 0,
                        .counter = "store_reads_per_steady_frame"},
                       {.name = "worst-frame-of-a-run-start",
                        .numerator = "BM_AutoplaySteady/iterations:5/manual_time",
                        .bound = 16.7,
                        .unit = " ms",
                        .counter = "worst_start_frame_ms"}});
}
