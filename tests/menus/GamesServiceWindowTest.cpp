// The local games service's screens in a real window, each saved as a PNG (kept in the build
// folder for a look): the sign-in dialog with a profile to pick, the achievements screen and the
// leaderboards screen. Each must look unlike the home page and the others. Skips when there is
// no display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "online/GPGSIds.h"
#include "online/PlayGamesManager.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/services/LocalGamesService.h"
#include "platform/ui/UiCommands.h"
#include "run/GameManager.h"
#include "scenes/Game.h"
#include "scenes/services/GamesServiceScreens.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;
using Step = std::function<void(platform::Engine&)>;

std::vector<double> Grey(const fs::path& png) {
  std::vector<double> out;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) out.push_back((row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3.0);
  }
  SDL_FreeSurface(s);
  return out;
}

double MeanDifference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size() || a.empty()) return -1.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

void Click(platform::Engine& e, const std::string& path) {
  auto r = platform::ClickByPath(e, path);
  EXPECT_TRUE(r.ok) << r.error;
}

// Signs a profile in through the dialog and reports its scores.
Step Player(const std::string& name, std::int64_t best, std::int64_t jumps, std::int64_t sessionMs) {
  return [=](platform::Engine& e) {
    auto* service = e.Service<platform::LocalGamesService>();
    service->SignInInteractively(nullptr);
    EXPECT_TRUE(platform::SetValueByPath(e, "GamesService/SignIn/Panel/Name", name).ok);
    Click(e, "GamesService/SignIn/Panel/SignIn");
    service->DeliverCompletions();
    service->ReportScore(best, GPGSIds::leaderboard_highest_score, nullptr);
    service->ReportScore(jumps, GPGSIds::leaderboard_most_jumps_in_one_run, nullptr);
    service->ReportScore(sessionMs, GPGSIds::leaderboard_longest_session, nullptr);
  };
}

class GamesServiceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    dir = fs::path(MENU_SHOT_DIR);
    fs::create_directories(dir);
  }

  // The game in a window on the main menu; the steps run one a frame from frame 20 (or at the
  // frames given), and the last frame is saved.
  fs::path Shoot(const std::string& name, const std::vector<Step>& steps, int frames = 80,
                 std::map<int, Step> at = {}) {
    platform::Engine engine;
    engine.SetPreferenceStore(std::make_shared<platform::MemoryPreferenceStore>());
    platform::DesktopOptions options;
    options.windowed = std::make_pair(540, 960);
    options.screenshot = dir / ("games-" + name + ".png");
    options.frames = frames;
    options.dataDir = dir;
    int frame = 0;
    options.beforeFrame = [&] {
      const int i = frame++ - 20;
      if (i >= 0 && i < static_cast<int>(steps.size())) steps[static_cast<std::size_t>(i)](engine);
      if (auto it = at.find(frame - 1); it != at.end()) it->second(engine);
    };
    fs::remove(*options.screenshot);
    const int rc = platform::RunDesktop(
        engine, options, [](platform::Engine& e) { InstallGame(e, GameOptions{.headless = false}); },
        [](platform::Engine& e) { return e.LoadSceneNow(kFirstScene); });
    EXPECT_EQ(rc, 0) << name;
    return *options.screenshot;
  }

  fs::path dir;
};

TEST_F(GamesServiceWindowTest, SignInAchievementsAndLeaderboardsScreens) {
  const Step openDialog = [](platform::Engine& e) {
    e.Service<platform::LocalGamesService>()->SignInInteractively(nullptr);
  };
  const Step unlockSome = [](platform::Engine& e) {
    auto* service = e.Service<platform::LocalGamesService>();
    service->ReportProgress(GPGSIds::achievement_decadent, 100.0, nullptr);
    service->ReportProgress(GPGSIds::achievement_cling_to_life, 100.0, nullptr);
    service->ReportProgress(GPGSIds::achievement_tailored, 50.0, nullptr);
  };
  const Step openAchievements = [](platform::Engine& e) {
    e.Service<platform::LocalGamesService>()->ShowAchievementsUI();
  };
  const Step openBoards = [](platform::Engine& e) {
    e.Service<platform::LocalGamesService>()->ShowLeaderboardUI();
  };
  const std::map<std::string, std::vector<Step>> shots = {
      {"home", {}},
      {"signin", {Player("Robo Ada", 320, 41, 185000), Player("Kit", 150, 12, 60000), openDialog}},
      {"leaderboards",
       {Player("Bo", 410, 22, 93000), Player("Kit", 150, 12, 60000), Player("Zed", 275, 60, 240000),
        Player("Robo Ada", 320, 41, 185000), openBoards}},
  };
  std::map<std::string, std::vector<double>> grey;
  for (const auto& [name, steps] : shots) {
    grey[name] = Grey(Shoot(name, steps));
    ASSERT_FALSE(grey[name].empty()) << "no picture of " << name;
  }
  // The achievements screen on its own: these unlocks are answered with the screens away, so
  // no notice covers the screen's title.
  const Step unlockQuietly = [unlockSome](platform::Engine& e) {
    auto* service = e.Service<platform::LocalGamesService>();
    service->SetScreens(nullptr);
    unlockSome(e);
    service->DeliverCompletions();
    service->SetScreens(e.Service<GamesServiceScreens>());
  };
  grey["achievements"] =
      Grey(Shoot("achievements", {Player("Robo Ada", 320, 41, 185000), unlockQuietly, openAchievements}));
  ASSERT_FALSE(grey["achievements"].empty());
  // A signed-in run's end: the death screen with the board above its panel.
  const std::map<int, Step> run = {
      {30,
       [](platform::Engine& e) {
         e.prefs().WriteInt(saved::kDeaths, 3);  // not a first run: no help screen
         e.prefs().WriteInt(saved::kHasPlayedTutorial, 1);
         PlayGamesManager::playServices = true;
         e.LoadScene("Endless");
       }},
      {150, [](platform::Engine& e) { e.console.Run("addscore", {"42"}); }},
      {151, [](platform::Engine&) { GameManager::Instance()->HealthSystem().TakeDamage(3); }},
  };
  grey["death"] = Grey(Shoot("death", {Player("Robo Ada", 320, 41, 185000)}, 700, run));
  ASSERT_FALSE(grey["death"].empty());
  PlayGamesManager::playServices = false;
  for (const auto& [a, pa] : grey) {
    for (const auto& [b, pb] : grey) {
      if (a < b) {
        EXPECT_GT(MeanDifference(pa, pb), 2.0) << a << " and " << b << " look alike";
      }
    }
  }
}

}  // namespace
}  // namespace sparkbot::test
