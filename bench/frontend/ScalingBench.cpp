// What a falling object costs the frame as their number grows: the "Endless" scene headless (no
// drawing), N falling objects from the spawner's own templates kept at N between frames, and
// the time of the game's frame (scripts and physics) measured alone. The cost per object is the
// frame's time above the same frame with none, divided by N: flat when lookups and contacts grow
// linearly, rising with N when something scans every object for every object. (The meteors
// still meet the batteries they overlap, which the game acts on; in an arena packed with a
// thousand objects those pairs grow with the density, and are part of the figure.)
#include <chrono>
#include <memory>
#include <vector>

#include "bench/common/GoalMain.h"
#include "objects/FoodSpawner.h"
#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "run/GameManager.h"
#include "scenes/Game.h"
#include "scenes/endless/EndlessArena.h"

namespace {

using namespace platform;
namespace fo = Scripts::FallingObjects;
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 120.0;

class Arena {
 public:
  Arena() {
    engine_.SetPreferenceStore(std::make_shared<MemoryPreferenceStore>());
    engine_.prefs().WriteInt("hasPlayedTutorial", 1);
    engine_.prefs().WriteInt("deaths", 1);
    sparkbot::InstallGame(engine_, sparkbot::GameOptions{.headless = true});
    engine_.LoadSceneNow("Endless");
    engine_.Frames(2, kFrame);
    if (auto* spawner = engine_.FindObjectOfType<fo::FoodSpawner>()) {
      // The spawner's own mix: a battery every 3 s and a meteor every 5 s (scaled alike by the
      // speed factor), the rare kinds left out.
      const Template b = spawner->Dodskalle, m = spawner->Lakrits;
      templates_ = {b, m, b, b, m, b, m, b};
      spawner->SetEnabled(false);  // the benchmark keeps the count itself
    }
  }

  // One game frame with `n` falling objects, topped up before it; the frame's own seconds.
  double Frame(int n) {
    TopUp(n);
    if (GameManager* m = GameManager::Instance()) m->invicibilityFrame = true;
    const auto t0 = Clock::now();
    engine_.Frame(kFrame);
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

 private:
  void TopUp(int n) {
    const float floorLine = sparkbot::kFloorTop + 0.5f;
    std::erase_if(falling_, [&](const Ref<GameObject>& r) {
      GameObject* o = r.Get();
      if (o == nullptr || o->IsPendingRemoval()) return true;
      if (o->transform.Position().y < floorLine) {
        engine_.Remove(o);
        return true;
      }
      return false;
    });
    while (static_cast<int>(falling_.size()) > n) {
      engine_.Remove(falling_.back().Get());
      falling_.pop_back();
    }
    const float halfWidth = sparkbot::kArenaWidth * 0.5f - 0.8f;
    while (static_cast<int>(falling_.size()) < n && !templates_.empty()) {
      const float x = (Next() * 2.0f - 1.0f) * halfWidth;
      const float y = sparkbot::kFloorTop + 2.0f + Next() * 14.0f;
      falling_.emplace_back(engine_.Instantiate(templates_[next_ % templates_.size()], {x, y}));
    }
  }

  float Next() {
    next_ = next_ * 1664525u + 1013904223u;
    return static_cast<float>(next_ >> 8) / 16777216.0f;
  }

  Engine engine_;
  std::vector<Template> templates_;
  std::vector<Ref<GameObject>> falling_;
  std::uint32_t next_ = 12345;
};

double g_emptyFrame = 0.0;  // seconds of the frame with no falling object

void BM_EndlessFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Arena arena;
  for (int i = 0; i < 120; ++i) arena.Frame(n);  // steady state: objects reach the floor
  double total = 0.0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const double s = arena.Frame(n);
    state.SetIterationTime(s);
    total += s;
    ++frames;
  }
  const double mean = frames > 0 ? total / static_cast<double>(frames) : 0.0;
  if (n == 0) g_emptyFrame = mean;
  state.counters["frameUs"] = mean * 1e6;
  if (n > 0) state.counters["perObjectNs"] = (mean - g_emptyFrame) / n * 1e9;
}
// The empty arena first: the others are measured against it.
BENCHMARK(BM_EndlessFrame)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "per-object-frame-cost-1000-vs-100",
                        .numerator = "BM_EndlessFrame/1000/min_time:1.000/manual_time",
                        .denominator = "BM_EndlessFrame/100/min_time:1.000/manual_time",
                        .bound = 1.5,
                        .unit = "x",
                        .counter = "perObjectNs"}});
}
