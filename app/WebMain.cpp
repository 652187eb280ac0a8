// sparkbot in a web page: the same game on the page's shell (platform/web). The page's address
// takes a few of the program's options as parameters:
//   ?autoplay            the bot plays a run of "Endless"; its summary line goes to the console
//   &seconds=S           how long it plays at most (default 120)
//   &seed=N              the random seed (default: the clock)
//   &scene=NAME          the first scene
//   ?driver              the scenario driver's commands from the page (Module.sparkbotDriver),
//                        one line at a time, each answered with its JSON line (for the tests)
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "app/Driver.h"
#include "keys/Keys.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/web/WebShell.h"
#include "player/PauseMenu.h"
#include "run/GameManager.h"
#include "saved/SaveProblemNotice.h"
#include "scenes/Game.h"

namespace sparkbot {

namespace {

// The page's own default look, for a software or weak GPU: without the post-processing pass and
// with the world drawn at 0.3 of the reference size (measured in headless Chromium on software
// WebGL at 540 x 960: 60 frames a second with these, about 30 with the desktop's 1 and 0.5). A
// player's own choice, once stored, stays.
constexpr float kPagePostProcessing = 0.0f;
constexpr float kPageRenderScale = 0.3f;

void StorePageDefaults(platform::PreferenceStore& prefs) {
  if (!prefs.HasKey(saved::kPostProcessing)) prefs.WriteFloat(saved::kPostProcessing, kPagePostProcessing);
  if (!prefs.HasKey(saved::kRenderScale)) prefs.WriteFloat(saved::kRenderScale, kPageRenderScale);
}

// One engine and its store for the page's whole life: main returns while the page plays on.
struct Page {
  platform::Engine engine;
  std::shared_ptr<platform::SqlitePreferenceStore> store;
  std::string notice;
  std::unique_ptr<Autoplayer> bot;
  std::shared_ptr<platform::MemoryLogSink> log;  // the driver's `log`, on a page opened with ?driver
  double autoplaySeconds = 120.0;
  double played = 0.0;
  bool reported = false;
  int startMoney = 0;
};

Page* gPage = nullptr;

// The bot's run is over (the robot died, or the time is up): its summary, once, on the console.
void ReportAutoplay(Page& page) {
  AutoplaySummary summary;
  if (GameManager* manager = GameManager::Instance()) {
    summary.score = manager->Score();
    summary.timeSurvived = manager->Timer;
    summary.jumps = manager->jumps;
    summary.deaths = manager->GameOver() ? 1 : 0;
  }
  summary.coins = page.engine.prefs().ReadInt("money", 0) - page.startMoney;
  platform::ConsoleLine("autoplay " + summary.ToJson());
  page.reported = true;
}

// Another tab or the home screen: a run in progress pauses, and its pause panel is there on return.
void PauseRun(Page& page) {
  if (PauseMenu::GameIsPaused) return;
  platform::GameObject* object = page.engine.Find("PauseMenu");
  PauseMenu* menu = object != nullptr ? object->GetComponent<PauseMenu>() : nullptr;
  if (menu != nullptr && object->ActiveInHierarchy()) menu->Pause();
}

// The driver's commands a page takes: the core ones (no window needed) and the UI's click.
DriverCommands PageCommands() {
  DriverCommands commands;
  AddCoreCommands(commands);
  AddClickCommand(commands);
  return commands;
}

std::string RunPageCommand(Page& page, const DriverCommands& commands, const std::string& line) {
  std::vector<ScriptLine> lines;
  std::string error;
  if (!ParseScript(line, commands, lines, error)) return nlohmann::json{{"error", error}}.dump();
  DriverContext context{page.engine, 60, page.log};
  std::ostringstream out;
  RunScript(context, commands, lines, out);
  return out.str();
}

}  // namespace

}  // namespace sparkbot

int main() {
  using namespace sparkbot;
  auto params = platform::PageParameters();
  gPage = new Page();  // lives as long as the page
  Page& page = *gPage;
  platform::Engine& engine = page.engine;

  const bool autoplay = params.count("autoplay") != 0;
  std::uint64_t seed = static_cast<std::uint64_t>(std::time(nullptr));
  if (auto it = params.find("seed"); it != params.end())
    seed = std::strtoull(it->second.c_str(), nullptr, 10);
  if (auto it = params.find("seconds"); it != params.end()) {
    const double s = std::strtod(it->second.c_str(), nullptr);
    if (s > 0) page.autoplaySeconds = s;
  }
  std::string first = autoplay ? "Endless" : kFirstScene;
  if (auto it = params.find("scene"); it != params.end() && !it->second.empty()) first = it->second;

  engine.random.Seed(seed);
  engine.resources.SetRoot("/assets");
  const auto data = platform::SavedDataFolder();
  page.store = std::shared_ptr<platform::SqlitePreferenceStore>(platform::SqlitePreferenceStore::Open(
      platform::SqlitePreferenceStore::DefaultPath(data), &page.notice));
  if (!page.notice.empty()) engine.log.Warn(page.notice);
  if (!page.store) return 1;
  page.store->SetLog(&engine.log);
  StorePageDefaults(*page.store);
  engine.SetPreferenceStore(page.store);

  if (params.count("driver") != 0) {
    page.log = std::make_shared<platform::MemoryLogSink>();
    engine.log.AddSink(page.log);
    auto commands = std::make_shared<DriverCommands>(PageCommands());
    platform::SetPageCommands(
        [&page, commands](const std::string& line) { return RunPageCommand(page, *commands, line); });
  }

  platform::WebOptions options;
  options.onHidden = [&page] { PauseRun(page); };
  if (autoplay) {
    options.beforeFrame = [&page, seed] {
      if (page.reported) return;
      if (!page.bot) {
        page.startMoney = page.engine.prefs().ReadInt("money", 0);
        page.bot = std::make_unique<Autoplayer>(page.engine, seed);
        // The bot tilts the accelerometer itself; the keys must not pull it back to level.
        if (auto* input = page.engine.Service<platform::InputSystem>()) input->emulateAccelerometer = false;
      }
      GameManager* manager = GameManager::Instance();
      if ((manager != nullptr && manager->GameOver()) || page.played >= page.autoplaySeconds) {
        ReportAutoplay(page);
        return;
      }
      page.bot->Step();
      page.played += page.engine.time.unscaledDeltaTime;
    };
  }
  return platform::RunWeb(
      engine, options,
      [&page](platform::Engine& e) {
        InstallGame(e, GameOptions{.headless = false, .preferencesFile = page.store->File()});
        if (auto* screen = e.Service<saved::SaveProblemNotice>(); screen != nullptr && !page.notice.empty()) {
          screen->Tell(page.notice);
        }
      },
      [first](platform::Engine& e) { return e.LoadSceneNow(first); });
}
