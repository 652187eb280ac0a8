// Takes the pictures the README shows: one launch per picture in a 540 x 960 window, with a
// saved state made for it, the bot playing where a run is shown, and the frame written as a PNG.
//
//   sparkbot-shots NAME FILE.png     (`sparkbot-shots list` names them)
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "highscores/Highscores.h"
#include "keys/Keys.h"
#include "menus/MainMenu.h"
#include "online/GPGSIds.h"
#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/input/InputSystem.h"
#include "platform/services/LocalGamesService.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/UiCommands.h"
#include "scenes/Game.h"

namespace {

namespace fs = std::filesystem;

// One row of the picture table. main runs prepare once on an empty in-memory store before the
// desktop starts, then calls act ahead of each frame with a counter that starts at 0, so a check
// such as f == 30 holds in exactly one call.
struct Shot {
  const char* about;
  std::string scene;
  // The length of the launch in frames. The timings in the table work out at 120 frames a second:
  // 3360 frames are the 28 s of the "run" shot and 2760 the 23 s of "slowmo".
  int frames;
  bool autoplay;
  // Must hold a callable, because main calls it without a check and an empty std::function throws.
  // That is why "firstrun" passes a lambda that does nothing, while act may be null.
  std::function<void(platform::PreferenceStore&)> prepare;
  std::function<void(platform::Engine&, int)> act;
  // Whether the games service keeps its profiles in the shot's data folder and our own score
  // table runs there, as in the game.
  bool services = false;
};

// A player who has played a while: past the first-run help and the tutorial, some coins, a best.
void Seasoned(platform::PreferenceStore& p) {
  p.WriteInt(saved::kDeaths, 12);
  p.WriteInt(saved::kHasPlayedTutorial, 1);
  // The "shop" shot needs this balance to stay below the price of the second background.
  p.WriteInt(saved::kMoney, 340);
  p.WriteInt(saved::kTotalMoney, 900);
  // Below both score targets in CosmeticsUI::UnlockProgress, so a skin earned by score stays
  // locked and reads "(121 / 200)" or "(121 / 400)".
  p.WriteFloat(saved::kHighScore, 121.0f);
  p.WriteInt(saved::kTotalJumps, 321);
}

// Signs a profile in through the games service's dialog and reports its three scores.
void Player(platform::Engine& e, const std::string& name, std::int64_t best, std::int64_t jumps,
            std::int64_t sessionMs) {
  auto* service = e.Service<platform::LocalGamesService>();
  if (service == nullptr) return;
  // The dialog has to be open before its name field and button can be reached by path.
  service->SignInInteractively(nullptr);
  platform::SetValueByPath(e, "GamesService/SignIn/Panel/Name", name);
  platform::ClickByPath(e, "GamesService/SignIn/Panel/SignIn");
  // Completes the sign-in within this frame, so that the three scores below are reported for the
  // profile just entered.
  service->DeliverCompletions();
  service->ReportScore(best, GPGSIds::leaderboard_highest_score, nullptr);
  service->ReportScore(jumps, GPGSIds::leaderboard_most_jumps_in_one_run, nullptr);
  service->ReportScore(sessionMs, GPGSIds::leaderboard_longest_session, nullptr);
}

// A failed command is only printed to stderr. The shot carries on and the exit code does not
// change, so a wrong picture may be explained there.
void Console(platform::Engine& e, const std::string& command, std::vector<std::string> args = {}) {
  const auto result = e.console.Run(command, args);
  if (!result.ok)
    std::fprintf(stderr, "sparkbot-shots: console %s: %s\n", command.c_str(), result.text.c_str());
}

// The table is built on the first call and lives until the process ends, so main can keep a
// reference into it. Rows follow the field order of Shot, and those that leave out the last value
// get services = false. The map sorts by name, which is also the order "list" prints.
const std::map<std::string, Shot>& Shots() {
  static const std::map<std::string, Shot> shots = {
      {"menu", {"the home page", "MainMenuScreen", 90, false, Seasoned, nullptr}},
      {"run", {"a run at normal speed, 28 s in", "Endless", 3360, true, Seasoned, nullptr}},
      {"slowmo",
       {"slow motion at its floor, 23 s into a run", "Endless", 2760, true, Seasoned,
        [](platform::Engine& e, int f) {
          // Time takes about seven seconds to slow to its floor.
          if (f == 1800) Console(e, "slowmo");
        }}},
      {"best",
       {"the death screen after a new best", "Endless", 1560, false,
        [](platform::PreferenceStore& p) {
          // Seasoned comes first because it stores a best of 121, which the next line has to
          // replace.
          Seasoned(p);
          p.WriteFloat(saved::kHighScore, 57.0f);
        },
        [](platform::Engine& e, int f) {
          // The points go in before the first hit, and 121 beats the stored 57. The hits then fall
          // on frames 130, 370, 610, 850, 1090 and 1330, six in all, which leaves 230 frames for
          // the death screen.
          if (f == 120) Console(e, "addscore", {"121"});
          // A hit leaves the robot untouchable for a moment: one heart at a time.
          if (f >= 130 && f <= 1330 && (f - 130) % 240 == 0) Console(e, "damage");
        }}},
      {"firstrun",
       {"a new player's first run, 5 s in: the tutorial's first hints", "Endless", 700, true,
        [](platform::PreferenceStore&) {},
        [](platform::Engine& e, int f) {
          if (f == 5) platform::ClickByPath(e, "Canvas/FirstTimeScreen/Close");
        }}},
      {"german",
       {"a new player's first-run help, in German", "Endless", 90, false,
        [](platform::PreferenceStore& p) { p.WriteString(saved::kLanguage, "de"); }, nullptr}},
      {"death0",
       {"the death screen after a run that scored nothing", "Endless", 1500, false, Seasoned,
        [](platform::Engine& e, int f) {
          // A hit leaves the robot untouchable for a moment: one heart at a time.
          if (f >= 60 && f <= 860 && (f - 60) % 400 == 0) Console(e, "damage");
        }}},
      {"advert",
       {"the rewarded advert over the death screen", "Endless", 1700, false, Seasoned,
        [](platform::Engine& e, int f) {
          if (f == 50) Console(e, "addscore", {"40"});
          // Three hits, on frames 60, 460 and 860.
          if (f >= 60 && f <= 860 && (f - 60) % 400 == 0) Console(e, "damage");
          // Waits 590 frames after the last hit, since the button belongs to the death screen.
          if (f == 1450) platform::ClickByPath(e, "Canvas/DeathScreen/Panel/WatchAd");
        }}},
      {"controls",
       {"the controls page with the steering list open", "MainMenuScreen", 120, false, Seasoned,
        [](platform::Engine& e, int f) {
          // The clicks are ten frames apart so that each page is open before something on it is
          // looked up by path.
          if (f == 30) platform::ClickByPath(e, "Canvas/MainMenuScreen/Settings");
          if (f == 40) platform::ClickByPath(e, "Canvas/Options/Controls");
          if (f == 50) {
            if (platform::GameObject* o = e.FindByPath("Canvas/Controls/Method"))
              o->GetComponent<platform::Dropdown>()->Show();
          }
        }}},
      {"keys",
       {"the keys and buttons page: jump moved to K, then a key another action has refused", "MainMenuScreen",
        120, false, Seasoned,
        [](platform::Engine& e, int f) {
          // Sends one key event through the input service, so the page receives it as it would a
          // real key. Without that service the event is dropped.
          auto key = [&e](const char* verb, const char* path) {
            if (auto* input = e.Service<platform::InputSystem>()) input->RunCommand(verb, {path});
          };
          if (f == 30) platform::ClickByPath(e, "Canvas/MainMenuScreen/Settings");
          if (f == 40) platform::ClickByPath(e, "Canvas/Options/Controls");
          if (f == 50) platform::ClickByPath(e, "Canvas/Controls/Bindings");
          // Clicking the row's key field comes first, as the key pressed next is the one taken for
          // Jump. It is released before the Wipe row is clicked, so the two changes do not mix.
          if (f == 60) platform::ClickByPath(e, "Canvas/Bindings/Jump/Key");
          if (f == 62) key("press", "<Keyboard>/k");
          if (f == 64) key("release", "<Keyboard>/k");
          if (f == 70) platform::ClickByPath(e, "Canvas/Bindings/Wipe/Key");
          if (f == 72) key("press", "<Keyboard>/a");
          if (f == 74) key("release", "<Keyboard>/a");
        }}},
      {"online",
       {"the Online page's table from our own score server, with a name typed in capitals", "MainMenuScreen",
        360, false, Seasoned,
        [](platform::Engine& e, int f) {
          if (f == 30) platform::ClickByPath(e, "Canvas/MainMenuScreen/Online");
          if (f == 32) {
            // Three records go up; the table's second download, 1.5 s after the page opened,
            // brings them.
            e.prefs().WriteString(saved::kUsername, "robo ada");  // a player with no name uploads nothing
            if (auto* table = e.FindObjectOfType<Highscores>()) {
              table->AddNewHighscore("bo", 410);
              table->AddNewHighscore("zed", 275);
              table->AddNewHighscore("kit", 150);
            }
          }
          // Differs from the stored "robo ada" only in its capitals, which is what the picture is
          // meant to show.
          if (f == 40) platform::SetValueByPath(e, "Canvas/Online/Name", "Robo Ada");
        },
        true}},
      {"online-empty",
       {"the Online page when our own score server has no scores yet", "MainMenuScreen", 120, false, Seasoned,
        [](platform::Engine& e, int f) {
          if (f == 30) platform::ClickByPath(e, "Canvas/MainMenuScreen/Online");
        },
        true}},
      {"signin",
       {"the games service's sign-in with two profiles to pick", "MainMenuScreen", 90, false, Seasoned,
        [](platform::Engine& e, int f) {
          // Each profile signs in on a frame of its own. Once both exist, the dialog is opened
          // again and left open for the picture.
          if (f == 20) Player(e, "Kit", 150, 12, 60000);
          if (f == 21) Player(e, "Robo Ada", 320, 41, 185000);
          if (f == 22) e.Service<platform::LocalGamesService>()->SignInInteractively(nullptr);
        },
        true}},
      {"boards",
       {"the games service's leaderboards, the second board chosen", "MainMenuScreen", 90, false, Seasoned,
        [](platform::Engine& e, int f) {
          // The figures rank the players differently from board to board: Bo leads on best score
          // with 410, Zed on jumps with 60. Robo Ada signs in last and so is the current player
          // when the boards open.
          if (f == 20) Player(e, "Bo", 410, 22, 93000);
          if (f == 21) Player(e, "Kit", 150, 12, 60000);
          if (f == 22) Player(e, "Zed", 275, 60, 240000);
          if (f == 23) Player(e, "Robo Ada", 320, 41, 185000);
          if (f == 24) e.Service<platform::LocalGamesService>()->ShowLeaderboardUI();
          if (f == 30) platform::ClickByPath(e, "GamesService/Leaderboards/Panel/Tab1");
        },
        true}},
      {"leaderboards",
       {"the games service's leaderboard while signed out", "MainMenuScreen", 90, false, Seasoned,
        [](platform::Engine& e, int f) {
          if (f == 30) {
            if (auto* menu = e.FindObjectOfType<MainMenu>()) {
              // Swaps the two pages by their objects, without a button press, so no click handler
              // runs.
              if (platform::GameObject* home = menu->MainMenuScreen.Get()) home->SetActive(false);
              if (platform::GameObject* page = menu->leaderboardsScreen.Get()) page->SetActive(true);
            }
          }
        }}},
      {"display",
       {"the screen and sound page with the frame-rate list open", "MainMenuScreen", 120, false, Seasoned,
        [](platform::Engine& e, int f) {
          if (f == 30) platform::ClickByPath(e, "Canvas/MainMenuScreen/Settings");
          if (f == 40) platform::ClickByPath(e, "Canvas/Options/Display");
          if (f == 50) {
            if (platform::GameObject* o = e.FindByPath("Canvas/Display/FrameRate"))
              o->GetComponent<platform::Dropdown>()->Show();
          }
        }}},
      {"platformer",
       {"the platformer mode, the runner on a platform it jumped to", "Platformer", 400, false, Seasoned,
        [](platform::Engine& e, int f) {
          auto* input = e.Service<platform::InputSystem>();
          if (input == nullptr) return;
          // As a player would: run right, jump onto the first platform, stop on it.
          if (f == 10) input->RunCommand("press", {"<Keyboard>/d"});
          // Jumps after 156 frames of running and lands while still holding right, which is let go
          // 108 frames later. These numbers depend on the level layout and the run speed, so a
          // change to either means finding new ones.
          if (f == 166) input->RunCommand("press", {"<Keyboard>/space"});
          if (f == 167) input->RunCommand("release", {"<Keyboard>/space"});
          if (f == 274) input->RunCommand("release", {"<Keyboard>/d"});
        }}},
      {"shop",
       {"the shop with a locked item", "MainMenuScreen", 150, false, Seasoned,
        [](platform::Engine& e, int f) {
          // The fourth skin is locked behind a score, the second background costs more than
          // the player has.
          const std::string skins = "Canvas/CustomizationScreen/Content/Skins/Next";
          if (f == 30) platform::ClickByPath(e, "Canvas/MainMenuScreen/Shop");
          // Four separate presses, five frames apart, each moving the skin cursor one step.
          if (f == 60 || f == 65 || f == 70 || f == 75) platform::ClickByPath(e, skins);
          // No equipped position is stored, so the browser starts at 0 and one press brings it to
          // position 1.
          if (f == 80) platform::ClickByPath(e, "Canvas/CustomizationScreen/Content/Backgrounds/Next");
        }}},
  };
  return shots;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "list") {
    for (const auto& [name, shot] : Shots()) std::printf("%s\t%s\n", name.c_str(), shot.about);
    return 0;
  }
  // The count is tested first, so argv[1] is not read when no argument was given.
  if (argc != 3 || Shots().count(argv[1]) == 0) {
    std::fprintf(stderr, "usage: sparkbot-shots NAME FILE.png   (sparkbot-shots list names them)\n");
    return 2;
  }
  const Shot& shot = Shots().at(argv[1]);
  // Named after the shot, so different shots can run side by side, but two runs of the same one
  // would delete each other's data.
  const fs::path data = fs::temp_directory_path() / ("sparkbot-shots-" + std::string(argv[1]));
  // Clears what an interrupted run left behind; a folder that does not exist is no error.
  fs::remove_all(data);
  fs::create_directories(data);

  platform::Engine engine;
  // A fixed seed here and another for the bot keep the random choices the same from launch to
  // launch.
  engine.random.Seed(1);
  auto prefs = std::make_shared<platform::MemoryPreferenceStore>();
  shot.prepare(*prefs);
  engine.SetPreferenceStore(prefs);

  platform::DesktopOptions options;
  options.windowed = std::make_pair(540, 960);
  options.screenshot = fs::path(argv[2]);
  options.frames = shot.frames;
  options.dataDir = data;
  options.cacheDir = data / "cache";
  options.stateDir = data;
  // Declared after the engine it refers to, so it is destroyed first.
  std::unique_ptr<sparkbot::Autoplayer> bot;
  int frame = 0;
  options.beforeFrame = [&] {
    if (shot.autoplay) {
      if (!bot) {
        // Created on the first frame rather than up front, because the game is installed only
        // inside RunDesktop.
        bot = std::make_unique<sparkbot::Autoplayer>(engine, 1);
        // The bot tilts the accelerometer itself; the keys must not pull it back to level.
        if (auto* input = engine.Service<platform::InputSystem>()) input->emulateAccelerometer = false;
      }
      bot->Step();
    }
    // Runs after the bot's step and before the counter goes up.
    if (shot.act) shot.act(engine, frame);
    ++frame;
  };
  const int rc = platform::RunDesktop(
      engine, options,
      [&](platform::Engine& e) {
        // Only shots with services get a preferences file, kept in the shot's temporary folder;
        // the others pass an empty path.
        sparkbot::InstallGame(
            e, sparkbot::GameOptions{.headless = false,
                                     .preferencesFile = shot.services ? data / "prefs.sqlite" : fs::path()});
      },
      [&](platform::Engine& e) { return e.LoadSceneNow(shot.scene); });
  // Runs whether or not the launch succeeded, and the desktop's result is still returned as the
  // exit code.
  fs::remove_all(data);
  return rc;
}
