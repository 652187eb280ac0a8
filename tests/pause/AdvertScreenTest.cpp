// The in-house advert over the death screen, on the real scene and the local ad service: the
// scene's controls take no input while it plays, its button offers the skip only after 2 real
// seconds and the close at the end, Back closes it early (skipped, no reward), and its showcase
// is an item on sale that the player does not own yet.
#include <string>
#include <vector>

#include "platform/services/LocalAdService.h"
#include "platform/ui/RectTransform.h"
#include "scenes/kit/AdvertScreen.h"
#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

class AdvertScreenTest : public PauseFixture {
 protected:
  // A run of 25 ends and the advert loads.
  void DeathScreenWithAdvert() {
    prefs->WriteInt(saved::kMoney, 40);
    LoadEndless();
    manager->AddScore(25);
    EndRun();
    Seconds(1.0);
    ASSERT_TRUE(Shown("Canvas/DeathScreen/Panel/WatchAd"));
  }
  platform::Button* ButtonAt(const std::string& path) const {
    platform::GameObject* o = At(path);
    return o != nullptr ? o->GetComponent<platform::Button>() : nullptr;
  }
  platform::LocalAdService* Ads() const { return engine.Service<platform::LocalAdService>(); }
};

TEST_F(AdvertScreenTest, TheSceneTakesNoInputWhileTheAdvertPlays) {
  DeathScreenWithAdvert();
  Click("Canvas/DeathScreen/Panel/WatchAd");
  Frame();
  ASSERT_TRUE(Shown("Advert"));
  EXPECT_FALSE(ButtonAt("Canvas/DeathScreen/Panel/Restart")->Click()) << "restart under the advert";
  EXPECT_FALSE(ButtonAt("Canvas/DeathScreen/Panel/Quit")->Click());
  EXPECT_EQ(events->Selected(), ButtonAt("Advert/Skip"));

  // The skip is offered after 2 real seconds, the close at the end.
  EXPECT_EQ(TextAt("Advert/Skip/Text"), "Skip in 2");
  EXPECT_FALSE(ButtonAt("Advert/Skip")->IsInteractable());
  Seconds(1.0);
  EXPECT_EQ(TextAt("Advert/Skip/Text"), "Skip in 1");
  EXPECT_EQ(TextAt("Advert/Countdown"), "Reward in 4");
  Seconds(1.1);
  EXPECT_EQ(TextAt("Advert/Skip/Text"), "Skip");
  EXPECT_TRUE(ButtonAt("Advert/Skip")->IsInteractable());
  Seconds(3.0);
  EXPECT_EQ(TextAt("Advert/Skip/Text"), "Close");
  EXPECT_EQ(TextAt("Advert/Countdown"), "Reward earned");

  Click("Advert/Skip");
  Frames(2);
  EXPECT_EQ(At("Advert"), nullptr);
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, -1), 44);
  EXPECT_EQ(events->Selected(), ButtonAt("Canvas/DeathScreen/Panel/Restart"));
  EXPECT_TRUE(ButtonAt("Canvas/DeathScreen/Panel/Restart")->IsInteractable())
      << "the scene takes input again";
}

TEST_F(AdvertScreenTest, BackClosesTheAdvertEarlyAndPaysNothing) {
  DeathScreenWithAdvert();
  Click("Canvas/DeathScreen/Panel/WatchAd");
  Seconds(0.5);
  events->Cancel();
  Frames(2);
  EXPECT_EQ(At("Advert"), nullptr);
  EXPECT_FALSE(Ads()->IsShowing());
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, -1), 42);
  EXPECT_EQ(TextAt("Canvas/DeathScreen/Panel/Result"), "You got 25 points and 2 coins!");
  EXPECT_FALSE(Shown("Canvas/DeathScreen/Panel/WatchAd"));
}

TEST_F(AdvertScreenTest, LeavingTheSceneWhileTheAdvertPlaysEndsItQuietly) {
  DeathScreenWithAdvert();
  Click("Canvas/DeathScreen/Panel/WatchAd");
  Seconds(5.5);
  engine.LoadScene("MainMenuScreen");
  Frames(3);
  EXPECT_FALSE(Ads()->IsShowing());
  EXPECT_EQ(At("Advert"), nullptr);
  EXPECT_EQ(prefs->ReadInt(saved::kMoney, -1), 42) << "the reward's listener left with its scene";
}

float YOf(const platform::GameObject* o) {
  return o->GetComponent<platform::RectTransform>()->anchoredPosition.y;
}

// The death screen's buttons stand one under the other with no hole: the advert's button goes
// after its showing, or never comes after a run that paid nothing, and the others close up.
struct ColumnCase {
  const char* name;
  int score;
  bool watch;
  bool offered;
};

class DeathScreenColumn : public AdvertScreenTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(DeathScreenColumn, ClosesUpUnderTheAdvertsButton) {
  const ColumnCase& c = GetParam();
  LoadEndless();
  manager->AddScore(c.score);
  EndRun();
  Seconds(1.0);
  ASSERT_EQ(Shown("Canvas/DeathScreen/Panel/WatchAd"), c.offered);
  if (c.watch) {
    Click("Canvas/DeathScreen/Panel/WatchAd");
    Seconds(5.5);
    EXPECT_EQ(TextAt("Advert/Badge"), "Advert") << "the service's test mode is not the player's business";
    Click("Advert/Skip");
    Frames(2);
  }
  const platform::GameObject* restart = At("Canvas/DeathScreen/Panel/Restart");
  const platform::GameObject* quit = At("Canvas/DeathScreen/Panel/Quit");
  const float top = c.offered && !c.watch ? YOf(At("Canvas/DeathScreen/Panel/WatchAd")) : YOf(restart);
  EXPECT_EQ(YOf(restart), c.offered && !c.watch ? top - 170 : top);
  EXPECT_EQ(YOf(quit) - YOf(restart), -170.0f);
  EXPECT_EQ(top, -80.0f);
}

INSTANTIATE_TEST_SUITE_P(Runs, DeathScreenColumn,
                         ::testing::Values(ColumnCase{"Offered", 25, false, true},
                                           ColumnCase{"Watched", 25, true, true},
                                           ColumnCase{"NothingToDouble", 7, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Signed out, the death screen's board says what would fill it instead of empty numbered rows.
TEST_F(AdvertScreenTest, TheBoardSaysWhatWouldFillItWhileSignedOut) {
  PlayGamesManager::playServices = false;
  LoadEndless();
  EndRun();
  Seconds(1.0);
  EXPECT_TRUE(Shown("Canvas/DeathScreen/Leaderboard/Empty"));
  EXPECT_NE(TextAt("Canvas/DeathScreen/Leaderboard/Empty").find("Sign in"), std::string::npos);
  for (const char* row : {"Name1", "Score1", "Name3", "Score3"})
    EXPECT_FALSE(Shown(std::string("Canvas/DeathScreen/Leaderboard/") + row)) << row;
}

struct ShowcaseCase {
  const char* name;
  std::vector<const char*> owned;  // ownership keys
  std::vector<const char*> shown;  // names of the items shown, one showing after another
  int firstPrice;
};

class Showcase : public AdvertScreenTest, public ::testing::WithParamInterface<ShowcaseCase> {};

TEST_P(Showcase, OffersWhatIsOnSaleAndNotOwnedTakingTurns) {
  const ShowcaseCase& c = GetParam();
  for (const char* key : c.owned) prefs->WriteInt(key, 1);
  LoadEndless();
  AdvertScreen screen(engine);
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < c.shown.size(); ++i) {
    platform::AdShowing showing;
    showing.placementId = "Android_Rewarded";
    ASSERT_TRUE(screen.Open(*Ads(), showing));
    shown.push_back(TextAt("Advert/Card/Name"));
    if (i == 0) {
      EXPECT_EQ(Shown("Advert/Card/Price"), c.firstPrice >= 0);
      if (c.firstPrice >= 0) {
        EXPECT_EQ(TextAt("Advert/Card/Price/Amount"), std::to_string(c.firstPrice));
      }
    }
    screen.Close();
    Frame();
  }
  EXPECT_EQ(shown, std::vector<std::string>(c.shown.begin(), c.shown.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Owned, Showcase,
    ::testing::Values(
        // The free starters and the items only feats earn are never advertised.
        ShowcaseCase{"Nothing",
                     {},
                     {"Classic Bot", "Shadow Ninja", "Star Walker", "The Lab", "Dusty Sunset", "Neon Drive",
                      "Classic Bot"},
                     150},
        ShowcaseCase{
            "AllSkins", {"Skinrobot", "Skinninja", "Skinastronaut"}, {"The Lab", "Dusty Sunset"}, 200},
        ShowcaseCase{"Everything",
                     {"Skinrobot", "Skinninja", "Skinastronaut", "Backgroundlab", "Backgroundsunset",
                      "Backgroundneon"},
                     {"Sparkbot"},
                     -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sparkbot::test
