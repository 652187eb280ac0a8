// Signing in on the main menu with a recording service: the button's two modes, the
// leaderboards button, the signed-in flag; the saved-data achievement checks; and the launch's
// one refresh after the catalogues are counted and the player has signed in.
#include <gtest/gtest.h>

#include <algorithm>

#include "cosmetics/CosmeticItem.h"
#include "keys/Keys.h"
#include "tests/online/OnlineFixture.h"

namespace sparkbot::test {
namespace {

// Runs the menu's sign-in, the achievement checks and the catalogues' counting against scripted
// answers. A PlayGamesManager's first frame activates the service and asks for a silent sign-in;
// an undelayed answer comes at the next frame and decides the static playServices flag, the
// button's picture and click, and the leaderboards button. Success also has the board display read
// the player's entry and refresh. Tests script the answers before the frame or click that asks for
// them. The achievement queue and the once-per-launch flag outlive a scene load, so a second menu
// meets the first one's state.
class SignInTest : public OnlineFixture {
 protected:
  // The menu's sign-in parts: the button with its picture, the leaderboards button (hidden by
  // the scene) and a board display.
  PlayGamesManager* MakeManager() {
    platform::GameObject* o = engine.CreateObject("PlayGames");
    auto* m = o->AddComponent<PlayGamesManager>();
    platform::GameObject* b = engine.CreateObject("SignInButton", o);
    button = b->AddComponent<platform::Button>();
    picture = b->AddComponent<platform::Image>();
    leaderboards = engine.CreateObject("LeaderboardsButton", o);
    leaderboards->SetActive(false);
    m->playGamesButton = button;
    m->playGamesButtonPanel = picture;
    m->playGamesLogo = "signin_logo";
    m->achievementsIcon = "achievements_icon";
    m->leaderboardsButton = leaderboards;
    // The display is a root object of its own, outside PlayGames, and is activated here, so its
    // two loads are already recorded before the first frame.
    m->playGamesLeaderboard = MakeBoard(3);
    return m;
  }

  // Not owned by the test. A MakeManager call points these at the newest menu, and they must not
  // be used once that menu is removed.
  platform::Button* button = nullptr;
  platform::Image* picture = nullptr;
  platform::GameObject* leaderboards = nullptr;
};

TEST_F(SignInTest, SilentSignInBeforeTheFirstFrameSetsUpTheButton) {
  const struct {
    SignInStatus status;
    bool signedIn;
    const char* picture;
    Op click;  // what a click on the button asks for
  } cases[] = {
      {SignInStatus::Success, true, "achievements_icon", Op::ShowAchievements},
      {SignInStatus::InternalError, false, "signin_logo", Op::SignInInteractively},
      {SignInStatus::Canceled, false, "signin_logo", Op::SignInInteractively},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::SignInStatusName(c.status));
    service->calls.clear();
    service->silentSignIns = {c.status};
    // Starts as the opposite of the expected value, so the check after the answer passes only if
    // the answer wrote the flag.
    PlayGamesManager::playServices = !c.signedIn;
    PlayGamesManager* m = MakeManager();
    Frame();  // first frame: activation and the silent sign-in's request
    // Taken after the display's own two activation loads, so a success adds three: the player's
    // entry, then the refresh's two.
    const int loads = service->Count(Op::LoadScores);
    ASSERT_EQ(service->Count(Op::Activate), 1);
    ASSERT_EQ(service->Count(Op::SignInSilently), 1);
    // Finds the first call of a kind. Both counts were asserted to be 1 beforehand, so neither
    // search stops at end(), and comparing the two iterators compares the order of the calls.
    auto at = [this](Op op) {
      return std::find_if(service->calls.begin(), service->calls.end(),
                          [op](const auto& call) { return call.op == op; });
    };
    EXPECT_LT(at(Op::Activate), at(Op::SignInSilently)) << "activated before signing in";
    Frame();  // the answer
    EXPECT_EQ(PlayGamesManager::playServices, c.signedIn);
    EXPECT_EQ(picture->sprite, c.picture);
    EXPECT_EQ(leaderboards->ActiveSelf(), c.signedIn);
    Frame();  // the player's own entry, read to report a best made while signed out
    EXPECT_EQ(service->Count(Op::LoadScores), loads + (c.signedIn ? 3 : 0))
        << "the player's entry is read and the board refreshed on success";
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(service->Count(c.click), 1);
    EXPECT_EQ(
        service->Count(c.click == Op::ShowAchievements ? Op::SignInInteractively : Op::ShowAchievements), 0);
    engine.Remove(m->gameObject);
    Frame();
  }
}

TEST_F(SignInTest, FailedSignInsKeepOneSignInOnTheButtonAndASuccessTurnsIt) {
  service->silentSignIns = {SignInStatus::Canceled};
  // Used up one per click. A failure that added the sign-in action a second time would make the
  // next click ask twice, and the count would pass the attempt number.
  service->interactiveSignIns = {SignInStatus::Canceled, SignInStatus::InternalError, SignInStatus::Success};
  MakeManager();
  Frames(2);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(button->Click());
    Frame();
    EXPECT_EQ(service->Count(Op::SignInInteractively), attempt) << "one sign-in per click";
    EXPECT_FALSE(PlayGamesManager::playServices);
    EXPECT_EQ(picture->sprite, "signin_logo");
  }
  ASSERT_TRUE(button->Click());
  Frame();
  EXPECT_TRUE(PlayGamesManager::playServices);
  EXPECT_EQ(picture->sprite, "achievements_icon");
  EXPECT_TRUE(leaderboards->ActiveSelf());
  ASSERT_TRUE(button->Click());
  EXPECT_EQ(service->Count(Op::SignInInteractively), 3);
  EXPECT_EQ(service->Count(Op::ShowAchievements), 1);
}

TEST_F(SignInTest, AnAnswerAfterTheMenuHasGoneChangesNothing) {
  service->silentSignIns = {SignInStatus::Success};
  // The answer falls due after the menu is removed and inside the second advanced below, so a
  // Success finds no menu to set the flag.
  service->ScriptDelays(Op::SignInSilently, {0.5});
  PlayGamesManager* m = MakeManager();
  Frame();
  engine.Remove(m->gameObject);
  Frame();
  engine.Advance(1.0);
  EXPECT_EQ(service->Count(Op::SignInSilently), 1);
  EXPECT_TRUE(service->calls[1].answered);
  EXPECT_FALSE(PlayGamesManager::playServices) << "no menu heard it";
}

// The saved-data checks, in their order.
TEST_F(SignInTest, RefreshQueuesWhatTheSavedDataEarns) {
  const std::string& tailored = GPGSIds::achievement_tailored;
  const std::string& cartographer = GPGSIds::achievement_cartographer;
  const std::string& wardrobe = GPGSIds::achievement_a_full_wardrobe;
  const std::string& explorer = GPGSIds::achievement_explorer;
  const std::string& completionist = GPGSIds::achievement_completionist;
  const std::string& decadent = GPGSIds::achievement_decadent;
  const std::string& resplendant = GPGSIds::achievement_resplendant;
  // One owned item is not enough for tailored or cartographer: FourHundred has one skin and one
  // background and gets neither, while two skins earn tailored in the next test. The full-set ids
  // need the purchased count to reach the catalogue's size, 3 skins or 4 backgrounds, and
  // completionist needs both. 399.5 is not rounded up to 400, so resplendant is held back.
  const struct {
    const char* name;
    int skins, skinCatalogue, backgrounds, backgroundCatalogue;
    float highscore;
    std::vector<std::string> queued;
  } cases[] = {
      {"NothingYet", 0, 3, 0, 4, 0.0f, {}},
      {"AllSkinsOneBackground", 3, 3, 1, 4, 0.0f, {tailored, wardrobe}},
      {"JustBelowFourHundred", 0, 3, 0, 4, 399.5f, {decadent}},
      {"FourHundred", 1, 3, 1, 4, 400.0f, {decadent, resplendant}},
      {"Everything",
       3,
       3,
       4,
       4,
       450.0f,
       {tailored, cartographer, wardrobe, explorer, completionist, decadent, resplendant}},
      // A catalogue not loaded (or shipped empty) is no proof of owning all of it.
      {"EmptyCatalogues", 0, 0, 0, 0, 0.0f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Managers and catalogues of the case before would otherwise still be in the scene, and a
    // second AchievementManager removes itself.
    for (platform::GameObject* root : engine.Roots()) engine.Remove(root);
    Frame();
    const auto mark = log->Count();
    service->reports.clear();
    PlayGamesManager::playServices = true;
    engine.prefs().WriteInt(saved::kTotalPurchasedSkin, c.skins);
    engine.prefs().WriteInt(saved::kTotalPurchasedBackground, c.backgrounds);
    engine.prefs().WriteFloat(saved::kHighScore, c.highscore);
    MakeCatalogue("SkinManager", c.skinCatalogue);
    MakeCatalogue("BackgroundManager", c.backgroundCatalogue);
    AchievementManager* m = MakeAchievementManager();
    m->RefreshAchievements();
    EXPECT_EQ(m->achievementsToAward, c.queued);
    EXPECT_EQ(service->ProgressIds(), c.queued) << "reported at once while signed in";
    const auto lines = log->LinesSince(mark);
    const bool wardrobeLine = std::find(lines.begin(), lines.end(), "A full wardrobe!") != lines.end();
    EXPECT_EQ(wardrobeLine, std::find(c.queued.begin(), c.queued.end(), wardrobe) != c.queued.end());
  }
}

// Nothing is lost by playing signed out: the queue waits for a later sign-in and refresh.
TEST_F(SignInTest, RunAchievementsQueuedSignedOutAreReportedAfterALaterSignInAndRefresh) {
  MakeCatalogue("SkinManager", 3);
  MakeCatalogue("BackgroundManager", 4);
  engine.prefs().WriteInt(saved::kTotalPurchasedSkin, 2);
  engine.prefs().WriteFloat(saved::kHighScore, 210.0f);
  AchievementManager* achievements = MakeAchievementManager();
  achievements->AddAchievementToUnlockList(GPGSIds::achievement_cling_to_life);
  // Sends nothing while signed out, and the id stays first in the queue. The refresh that follows
  // adds tailored for 2 skins and decadent for 210; 2 of 3 skins earn no wardrobe.
  achievements->AwardAchievements();  // the end of a signed-out run
  achievements->RefreshAchievements();
  EXPECT_TRUE(service->ProgressIds().empty());

  service->silentSignIns = {SignInStatus::Canceled};
  service->interactiveSignIns = {SignInStatus::Success};
  MakeManager();
  Frames(2);
  ASSERT_TRUE(button->Click());
  Frame();
  ASSERT_TRUE(PlayGamesManager::playServices);
  service->reports.clear();
  // Brings the queue to five ids: one from the run and two from each refresh. The sign-in itself
  // queued none, or the list would be longer.
  achievements->RefreshAchievements();  // the return home
  EXPECT_EQ(service->ProgressIds(),
            (std::vector<std::string>{GPGSIds::achievement_cling_to_life, GPGSIds::achievement_tailored,
                                      GPGSIds::achievement_decadent, GPGSIds::achievement_tailored,
                                      GPGSIds::achievement_decadent}))
      << "the run's achievement first, then both refreshes' checks; the queue is never cleared";
  service->CompleteAll(true);
  EXPECT_EQ(LogCount("True"), 5);
}

// The catalogues' count and a successful sign-in together refresh once in a launch.
TEST_F(SignInTest, CountedCataloguesAndASignInRefreshOncePerLaunch) {
  // 250 earns decadent and nothing else here, so one report stands for one refresh.
  engine.prefs().WriteFloat(saved::kHighScore, 250.0f);
  engine.RegisterScene("Menu", [this](platform::Engine&) {
    MakeAchievementManager();
    MakeCatalogue("SkinManager", kShipped);
    MakeCatalogue("BackgroundManager", kShipped);
    MakeManager();
  });
  service->silentSignIns = {SignInStatus::Success, SignInStatus::Success};
  engine.LoadSceneNow("Menu");
  // The catalogues load the shipped items at their first frame and count them; the sign-in
  // answers at the next frame's input step.
  Frames(3);
  ASSERT_TRUE(PlayGamesManager::playServices);
  EXPECT_TRUE(AchievementManager::countedRefreshDone);
  EXPECT_EQ(service->ProgressIds(), (std::vector<std::string>{GPGSIds::achievement_decadent}));

  // The first manager and its queue survive this load, and the second sign-in succeeds too.
  // Another refresh would queue decadent again and send the whole queue, so a count still at 1
  // shows that none ran.
  engine.LoadSceneNow("Menu");
  Frames(3);
  EXPECT_EQ(service->Count(Op::SignInSilently), 2);
  EXPECT_EQ(service->ProgressIds().size(), 1u) << "not a second time in this launch";
}

TEST_F(SignInTest, WithoutASignInTheCountedTriggerNeverRefreshes) {
  // 250 would earn decadent, so an empty queue at the end shows that no refresh ran, though both
  // catalogues were counted.
  engine.prefs().WriteFloat(saved::kHighScore, 250.0f);
  engine.RegisterScene("Menu", [this](platform::Engine&) {
    MakeAchievementManager();
    MakeCatalogue("SkinManager", kShipped);
    MakeCatalogue("BackgroundManager", kShipped);
    MakeManager();
  });
  engine.LoadSceneNow("Menu");
  Frames(3);
  EXPECT_TRUE(AchievementManager::skinsCounted);
  EXPECT_TRUE(AchievementManager::backgroundsCounted);
  EXPECT_FALSE(AchievementManager::countedRefreshDone);
  EXPECT_TRUE(engine.FindObjectOfType<AchievementManager>()->achievementsToAward.empty());
}

}  // namespace
}  // namespace sparkbot::test
