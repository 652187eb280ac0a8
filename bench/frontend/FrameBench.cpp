// A whole frame of the endless mode as a player sees it on a desktop: the game's own wiring on an
// engine with the GL ES backend in an SDL window (Xvfb where there is no display), the "Endless"
// scene with 300 falling objects, the world drawn at render scale 0.5 under the post-processing
// pass, the UI on top, and the swap. The volume is switched on and off in alternating blocks of
// frames; the difference between the two is what the post pass costs.
//
// The falling objects come from the spawner's own templates, placed at spread heights and
// topped up to 300 between frames. The run is held in its invincibility frame, so 300 objects
// hitting the floor do not end it after three of them.
//
// Reported, not goals: the median frame and where it goes (scripts, physics, drawing with the
// swap that waits for it, and the post pass's part of the drawing), as counters and as one
// summary line at the end.
//
// BM_EndlessFrame1000 is the frame as a player has it with 1,000 falling objects: the scene's own
// volume and the default render scale, no profiling (which waits for the GPU around the post
// pass). Goal: its median frame within the 8.33 ms of 120 frames a second, on all the machine's
// cores and with the software rasteriser held to two threads (the program runs itself again
// with LP_NUM_THREADS=2 for that figure: the driver reads it once, when it loads). Also counted:
// how many times over its sprites cover the world target, and the preference store's reads in a
// steady frame (none: settings are kept in memory between changes).
//
// `bench_frontend_frame --frame-shot FILE [FRAMES]` writes that frame as a PNG instead, after
// FRAMES more (120 unless given): the same world from any build, for comparing pictures.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/GoalMain.h"
#include "keys/Keys.h"
#include "objects/CandyBehaviour.h"
#include "objects/FoodSpawner.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlBackend.h"
#include "run/GameManager.h"
#include "scenes/Game.h"
#include "scenes/endless/EndlessArena.h"

namespace {

using namespace platform;
namespace fo = Scripts::FallingObjects;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540;  // the game's default window
constexpr int kHeight = 960;
constexpr int kFalling = 300;
constexpr int kManyFalling = 1000;
constexpr float kRenderScale = 0.5f;
constexpr double kFrame = 1.0 / 120.0;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  return v.size() % 2 == 1 ? v[mid] : (v[mid - 1] + v[mid]) / 2.0;
}

// The endless scene on the GL backend, kept for the whole program so that both variants draw
// the same, warmed-up game.
class EndlessOnGl {
 public:
  // `falling` objects kept in the air; `ownLook` keeps the scene's volume as it is instead of
  // turning on every effect the slow motion drives.
  EndlessOnGl(int falling, bool ownLook) : target_(falling), ownLook_(ownLook) {}

  bool Open(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return error = std::string("no display: ") + SDL_GetError(), false;
    PrepareGlAttributes();
    window_ = SDL_CreateWindow("Sparkbot frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                               kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) return error = std::string("no window: ") + SDL_GetError(), false;
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) return error = std::string("no GL ES 3 context: ") + SDL_GetError(), false;
    SDL_GL_SetSwapInterval(0);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);

    engine_ = std::make_unique<Engine>();
    Engine& e = *engine_;
    // A player who has died before: the run is played, not paused under the first-run help
    // (which would also hold the slow motion's look at its full strength over a dimmed screen).
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    prefs->WriteInt(saved::kDeaths, 1);
    e.SetPreferenceStore(prefs);
    auto screen = std::make_shared<HeadlessScreen>();
    screen->width = w;
    screen->height = h;
    screen->safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    e.SetScreen(screen);
    e.SetApplication(std::make_shared<HeadlessApplication>());
    auto backend = CreateGlBackend(window_, w, h, &e.log, &e.resources);
    if (!backend) return error = "the GL backend refused the context", false;
    gl_ = backend.get();
    RenderSystem::Install(e, std::move(backend));
    // Sound goes to the null device: this machine may have none, and the frame is about drawing.
    sparkbot::InstallGame(e, sparkbot::GameOptions{.headless = true});
    if (!e.LoadSceneNow("Endless")) return error = "no Endless scene", false;
    e.Frames(2, kFrame);

    FindOrAddCamera();
    FindTemplates();
    if (templates_.empty()) return error = "no falling-object templates", false;
    FindOrAddVolume();
    if (auto* settings = e.Service<RenderSettings>()) settings->SetRenderScale(kRenderScale);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    targetPixels_ = static_cast<double>(WorldTargetSize(dw, dh, kRenderScale).width) *
                    WorldTargetSize(dw, dh, kRenderScale).height;
    // Fill up and let the first objects reach the floor, so effects and removals are in steady state.
    for (int i = 0; i < 240; ++i) Step();
    return true;
  }

  ~EndlessOnGl() {
    engine_.reset();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // One frame: the top-up first (outside the measure), then the game's frame and the swap.
  struct Sample {
    double frame = 0, swap = 0;
    FrameProfile profile;
  };
  Sample Step() {
    TopUp();
    if (GameManager* m = GameManager::Instance()) m->invicibilityFrame = true;
    Sample s;
    const auto t0 = Clock::now();
    engine_->Frame(kFrame);
    const auto t1 = Clock::now();
    SDL_GL_SwapWindow(window_);
    const auto t2 = Clock::now();
    s.frame = Seconds(t2 - t0);
    s.swap = Seconds(t2 - t1);
    s.profile = engine_->lastProfile;
    return s;
  }

  // One more frame, written to `file` as a PNG before it is shown.
  bool Shot(const std::string& file) {
    TopUp();
    if (GameManager* m = GameManager::Instance()) m->invicibilityFrame = true;
    engine_->Frame(kFrame);
    const bool saved = gl_->SaveScreenshot(file);
    SDL_GL_SwapWindow(window_);
    return saved;
  }

  Engine& engine() { return *engine_; }
  const GlFrameStats& Stats() const { return gl_->LastFrameStats(); }
  PostProcessVolume* Volume() const { return volume_.Get(); }
  int Falling() const { return static_cast<int>(falling_.size()); }
  double TargetPixels() const { return targetPixels_; }
  // What the scene lacked and the benchmark had to add; empty when the scene had it all.
  const std::string& Additions() const { return additions_; }

 private:
  void Note(const std::string& what) { additions_ += (additions_.empty() ? "" : ", ") + what; }

  void FindOrAddCamera() {
    if (Camera::Main() != nullptr) return;
    GameObject* o = engine_->CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->AddComponent<Camera>()->orthographicSize = sparkbot::kArenaHeight * 0.5f;
    Note("camera");
  }

  // The spawner's template fields, as the scene set them; else the arena's own set.
  void FindTemplates() {
    if (auto* spawner = engine_->FindObjectOfType<fo::FoodSpawner>()) {
      for (const Template* t :
           {&spawner->Dodskalle, &spawner->Lakrits, &spawner->slowmo, &spawner->heal, &spawner->rgb}) {
        if (*t) templates_.push_back(*t);
      }
    }
    if (!templates_.empty()) return;
    const sparkbot::FallingObjectTemplates t = sparkbot::MakeFallingObjectTemplates(*engine_);
    templates_ = {t.surDodSkalle, t.lakrits, t.coin, t.healBattery, t.slowMotion, t.strangeBattery};
    Note("templates");
  }

  // "On" means every effect the slow motion drives, at the strength it drives them to.
  void FindOrAddVolume() {
    auto* render = engine_->Service<RenderSystem>();
    PostProcessVolume* v = render != nullptr ? render->ActiveVolume() : nullptr;
    if (v == nullptr) {
      v = engine_->CreateObject("Global Volume")->AddComponent<PostProcessVolume>();
      Note("volume");
    }
    volume_ = v;
    if (ownLook_) return;
    VolumeProfile& p = *v->profile;
    p.Add<Bloom>()->intensity.Override(2.0f);
    p.Add<ColorAdjustments>()->hueShift.Override(40.0f);
    p.Add<ChromaticAberration>()->intensity.Override(0.6f);
    p.Add<LensDistortion>()->intensity.Override(-0.3f);
    p.Add<Vignette>()->intensity.Override(0.4f);
  }

  // Forgets what was caught, floored or wiped, drops what fell past a floor-less arena, and
  // adds new objects at spread places over the arena until there are 300 again.
  void TopUp() {
    const float floorLine = sparkbot::kFloorTop - 2.0f;
    std::erase_if(falling_, [&](const Ref<GameObject>& r) {
      GameObject* o = r.Get();
      if (o == nullptr || o->IsPendingRemoval()) return true;
      if (o->transform.Position().y < floorLine) {
        engine_->Remove(o);
        return true;
      }
      return false;
    });
    const float halfWidth = sparkbot::kArenaWidth * 0.5f - 0.8f;
    while (static_cast<int>(falling_.size()) < target_) {
      const float x = (Next() * 2.0f - 1.0f) * halfWidth;
      const float y =
          sparkbot::kFloorTop + 1.5f + Next() * (sparkbot::kArenaHeight * 0.5f - sparkbot::kFloorTop - 1.5f);
      const Template& t = templates_[next_ % templates_.size()];
      falling_.emplace_back(engine_->Instantiate(t, {x, y}));
    }
  }

  float Next() {
    next_ = next_ * 1664525u + 1013904223u;
    return static_cast<float>(next_ >> 8) / 16777216.0f;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Engine> engine_;
  GlRenderBackend* gl_ = nullptr;
  std::vector<Template> templates_;
  std::vector<Ref<GameObject>> falling_;
  Ref<PostProcessVolume> volume_;
  std::uint32_t next_ = 12345;
  std::string additions_;
  int target_;
  bool ownLook_;
  double targetPixels_ = 1;
};

std::unique_ptr<EndlessOnGl> g_game;
std::string g_openError;
int g_gameKind = -1;

// One game at a time owns the window: asking for the other kind closes the first.
EndlessOnGl* Game(int falling = kFalling, bool ownLook = false) {
  const int kind = falling * 2 + (ownLook ? 1 : 0);
  if (kind != g_gameKind) {
    g_game.reset();
    g_gameKind = kind;
    g_game = std::make_unique<EndlessOnGl>(falling, ownLook);
    if (!g_game->Open(g_openError)) g_game.reset();
  }
  return g_game.get();
}

// Where the frames of one setting of the volume went.
struct Tally {
  std::vector<double> frames;
  double total = 0, scripts = 0, physics = 0, render = 0, swap = 0, other = 0;
  long sprites = 0, postFrames = 0;

  void Add(const EndlessOnGl::Sample& s, const GlFrameStats& stats) {
    frames.push_back(s.frame);
    total += s.frame;
    scripts += s.profile.Scripts();
    physics += s.profile.physics;
    render += s.profile.render;
    swap += s.swap;
    other += s.profile.input + s.profile.endOfFrame;
    sprites += stats.spritesDrawn;
    postFrames += stats.postPass ? 1 : 0;
  }
  double Share(double part) const { return total > 0 ? 100.0 * part / total : 0.0; }
  double Count() const { return std::max<double>(1.0, static_cast<double>(frames.size())); }
};

std::string g_summary;

// The volume on and switched off in alternating blocks of frames, so that a machine growing
// busier or quieter weighs on both settings alike and their difference is the post pass's.
void BM_EndlessFrame(benchmark::State& state) {
  EndlessOnGl* game = Game();
  if (game == nullptr) {
    state.SkipWithError(g_openError.c_str());
    return;
  }
  constexpr long kBlock = 60;
  Tally on, off;
  game->engine().profiling = true;
  long frame = 0;
  bool post = true;
  long falling = 0;
  for (auto _ : state) {
    if (frame % kBlock == 0) {
      post = (frame / kBlock) % 2 == 0;
      game->Volume()->SetEnabled(post);
      for (int i = 0; i < 5; ++i) game->Step();  // the switch settles outside the measure
    }
    const EndlessOnGl::Sample s = game->Step();
    state.SetIterationTime(s.frame);
    (post ? on : off).Add(s, game->Stats());
    falling += game->Falling();
    ++frame;
  }
  game->engine().profiling = false;
  game->Volume()->SetEnabled(true);

  const double onMs = Median(on.frames) * 1e3, offMs = Median(off.frames) * 1e3;
  // The post pass's share: what switching the volume off saves, of the frame with it on.
  const double postShare = onMs > 0 ? std::max(0.0, 100.0 * (onMs - offMs) / onMs) : 0.0;
  const double drawing = on.Share(on.render + on.swap);
  state.counters["median_ms"] = onMs;
  state.counters["median_off_ms"] = offMs;
  state.counters["scripts_%"] = on.Share(on.scripts);
  state.counters["physics_%"] = on.Share(on.physics);
  state.counters["drawing_%"] = drawing;  // the backend's calls and the swap that waits for the GPU
  state.counters["post_%"] = postShare;
  state.counters["other_%"] = on.Share(on.other);
  state.counters["sprites"] = static_cast<double>(on.sprites) / on.Count();
  state.counters["falling"] = static_cast<double>(falling) / static_cast<double>(std::max<long>(frame, 1));
  state.counters["post_frames_%"] = 100.0 * static_cast<double>(on.postFrames) / on.Count();
  state.counters["post_off_frames_%"] = 100.0 * static_cast<double>(off.postFrames) / off.Count();
  if (!game->Additions().empty()) state.SetLabel("scene lacked: " + game->Additions());

  char line[512];
  std::snprintf(
      line, sizeof line,
      "endless frame, %.0f falling objects, render scale 0.5, post on: median %.2f ms (%.2f ms with the "
      "volume "
      "off); scripts %.1f%%, physics %.1f%%, drawing %.1f%% of which post-processing %.1f%% of the frame\n",
      state.counters["falling"].value, onMs, offMs, on.Share(on.scripts), on.Share(on.physics), drawing,
      postShare);
  g_summary = line;
}
BENCHMARK(BM_EndlessFrame)->Iterations(2400)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string g_manySummary;
double g_manyMedianMs = -1.0;

void BM_EndlessFrame1000(benchmark::State& state) {
  EndlessOnGl* game = Game(kManyFalling, true);
  if (game == nullptr) {
    state.SkipWithError(g_openError.c_str());
    return;
  }
  std::vector<double> frames, cpu;
  double sprites = 0, drawCalls = 0, covered = 0, post = 0, falling = 0;
  // Steady frames: those in which nothing was written to the store (a coin caught writes, and
  // its readers read after it).
  std::uint64_t storeReads = 0, steadyFrames = 0;
  const PreferenceStore& prefs = game->engine().prefs();
  for (auto _ : state) {
    const double cpu0 = ProcessCpuSeconds();
    const std::uint64_t reads = prefs.Reads(), changes = prefs.Changes();
    const EndlessOnGl::Sample s = game->Step();
    if (prefs.Changes() == changes) {
      ++steadyFrames;
      storeReads += prefs.Reads() - reads;
    }
    cpu.push_back(ProcessCpuSeconds() - cpu0);
    state.SetIterationTime(s.frame);
    frames.push_back(s.frame);
    const GlFrameStats& st = game->Stats();
    sprites += st.spritesDrawn;
    drawCalls += st.drawCalls;
    covered += st.worldPixels;
    post += st.postPass ? 1 : 0;
    falling += game->Falling();
  }
  const double n = std::max<double>(1.0, static_cast<double>(frames.size()));
  const double medianMs = Median(frames) * 1e3;
  state.counters["median_ms"] = medianMs;
  // The CPU time of all the program's threads (the software rasteriser's too) a frame: the work
  // itself, which a busy machine does not stretch as it stretches the wall time.
  state.counters["cpu_ms"] = Median(cpu) * 1e3;
  state.counters["falling"] = falling / n;
  state.counters["sprites"] = sprites / n;
  state.counters["draw_calls"] = drawCalls / n;
  // How many times over the sprites cover the world target.
  state.counters["overdraw"] = covered / n / game->TargetPixels();
  state.counters["post_frames_%"] = 100.0 * post / n;
  state.counters["store_reads_per_steady_frame"] =
      static_cast<double>(storeReads) / std::max<double>(1.0, static_cast<double>(steadyFrames));
  // 1 while the run plays; 0 would mean the frame measured is a paused one.
  state.counters["time_scale"] = game->engine().time.timeScale;
  if (!game->Additions().empty()) state.SetLabel("scene lacked: " + game->Additions());
  char line[256];
  std::snprintf(
      line, sizeof line,
      "endless frame, %.0f falling objects, the scene's own look: median %.2f ms (CPU %.2f ms over all "
      "threads), %.0f sprites, %.1f draw calls, world covered %.2f times\n",
      falling / n, medianMs, Median(cpu) * 1e3, sprites / n, drawCalls / n,
      covered / n / game->TargetPixels());
  g_manySummary = line;
  g_manyMedianMs = medianMs;
}
BENCHMARK(BM_EndlessFrame1000)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 1,000-object frame again in a child of this program whose software rasteriser has two
// threads: its median frame in ms, or a negative number when it could not be had.
double TwoThreadMedianMs(const char* self) {
  const std::string command = std::string("LP_NUM_THREADS=2 '") + self +
                              "' --benchmark_filter=BM_EndlessFrame1000 --two-rasteriser-threads 2>/dev/null";
  std::FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1.0;
  double ms = -1.0;
  char line[512];
  while (std::fgets(line, sizeof line, child) != nullptr) {
    std::sscanf(line, "two-thread median %lf ms", &ms);
  }
  pclose(child);
  return ms;
}

}  // namespace

// The 1,000-object frame as a picture, for comparing one build's drawing with another's: the
// frame after the warm-up and `frames` more, the same world in every build of the same game.
int FrameShot(const std::string& file, int frames) {
  EndlessOnGl* game = Game(kManyFalling, true);
  if (game == nullptr) {
    std::fprintf(stderr, "%s\n", g_openError.c_str());
    return 1;
  }
  for (int i = 0; i < frames; ++i) game->Step();
  const bool saved = game->Shot(file);
  g_game.reset();
  return saved ? 0 : 1;
}

int main(int argc, char** argv) {
  // `--frame-shot FILE [FRAMES]`: the picture alone, no benchmark.
  if (argc >= 3 && std::string(argv[1]) == "--frame-shot") {
    return FrameShot(argv[2], argc >= 4 ? std::atoi(argv[3]) : 120);
  }
  // The child run: the 1,000-object frame alone, its median on a line of its own.
  bool child = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--two-rasteriser-threads") {
      child = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  const char* self = argv[0];
  const int rc = RunWithGoals(argc, argv,
                              {{.name = "endless-frame-1000-objects-software-gl",
                                .numerator = "BM_EndlessFrame1000/iterations:1200/manual_time",
                                .bound = 8.33,
                                .unit = " ms",
                                .counter = "median_ms"},
                               {.name = "endless-frame-overdraw",
                                .numerator = "BM_EndlessFrame1000/iterations:1200/manual_time",
                                .bound = 3,
                                .counter = "overdraw"},
                               {.name = "store-reads-per-steady-frame-of-1000-objects",
                                .numerator = "BM_EndlessFrame1000/iterations:1200/manual_time",
                                .bound = 0,
                                .counter = "store_reads_per_steady_frame"}});
  if (child) {
    std::printf("two-thread median %.3f ms\n", g_manyMedianMs);
    g_game.reset();
    return rc;
  }
  std::fputs(g_manySummary.c_str(), stdout);
  std::fputs(g_summary.c_str(), stdout);
  g_game.reset();
  if (!g_manySummary.empty()) {
    const double two = TwoThreadMedianMs(self);
    std::printf("goal endless-frame-1000-objects-software-gl-2-rasteriser-threads: %s (target <= 8.33 ms)\n",
                two < 0 ? "not measured" : (goal_main_detail::Figure(two) + " ms").c_str());
  }
  return rc;
}
