// The local games service's screens over the real main menu: the sign-in dialog by keyboard
// and by pointer, Back closing every screen, the scene's own controls locked while one is up,
// the achievements and leaderboards screens' contents, the menu's leaderboard page, and the
// unlock notice clear of the screen's centre.
#include <gtest/gtest.h>

#include "online/GPGSIds.h"
#include "platform/services/LocalGamesService.h"
#include "platform/ui/RectTransform.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

// These screens hang under their own GamesService root, not the menu's Canvas, so a check on one
// of these paths is separate from which menu page is showing beneath it.
constexpr const char* kSignIn = "GamesService/SignIn";
constexpr const char* kAchievements = "GamesService/Achievements";
constexpr const char* kBoards = "GamesService/Leaderboards";

// Each test starts on the loaded main menu with nobody signed in, reaches the service's screens
// through the menu's own buttons or the service itself, and then checks both sides: what the
// screens show and what the service or the preferences hold.
class GamesServiceScreensTest : public MenuFixture {
 protected:
  void SetUp() override {
    LoadMenu();
    // The menu's own sign-in attempt has to be answered before a test reads playServices or the
    // button's picture, and the answer needs frames to arrive.
    Frames(2);
    service = engine.Service<platform::LocalGamesService>();
    // A fatal failure here makes the framework skip the test body, so the tests use the pointer
    // without checking it again.
    ASSERT_NE(service, nullptr);
  }
  // One button serves both states, so its sprite name tells whether the menu takes the player for
  // signed in.
  std::string Picture() const {
    return At("Canvas/MainMenuScreen/PlayGames/Icon")->GetComponent<platform::Image>()->sprite;
  }
  // Through the dialog with the pointer: the home page's button, a typed name, "Sign in".
  void SignInAs(const std::string& name) {
    // Works only while signed out: after a sign-in the same button opens the achievements screen,
    // and the name field would not be there to fill.
    Click("Canvas/MainMenuScreen/PlayGames");
    SetValue("GamesService/SignIn/Panel/Name", name);
    Click("GamesService/SignIn/Panel/SignIn");
    // The dialog's answer and the menu's reaction to it come with later frames; without them the
    // button would still be the sign-in one.
    Frames(2);
  }
  // Which of the leaderboards screen's tabs are drawn in full colour.
  std::vector<bool> LitTabs() const {
    std::vector<bool> lit;
    for (int i = 0; i < 3; ++i) {
      const auto* image =
          At("GamesService/Leaderboards/Panel/Tab" + std::to_string(i))->GetComponent<platform::Image>();
      // All three channels must be exactly full, so a tint in a single channel is enough to count
      // a tab as unlit.
      lit.push_back(image->color.r == 1.0f && image->color.g == 1.0f && image->color.b == 1.0f);
    }
    return lit;
  }
  platform::LocalGamesService* service = nullptr;
};

TEST_F(GamesServiceScreensTest, SignInDialogByKeyboardMakesAProfileAndTurnsTheButton) {
  EXPECT_FALSE(PlayGamesManager::playServices) << "a fresh service has no profile: cancelled";
  EXPECT_EQ(Picture(), "icon_signin");
  EXPECT_FALSE(Shown("Canvas/MainMenuScreen/Leaderboards"));

  Click("Canvas/MainMenuScreen/PlayGames");
  ASSERT_TRUE(Shown(kSignIn));
  EXPECT_EQ(SelectedPath(), "GamesService/SignIn/Panel/Name") << "no profiles yet: the name field first";
  // Called directly because the refusal itself is the expected result; the same call after the
  // sign-in must succeed, which shows that the lock is lifted again.
  EXPECT_FALSE(platform::ClickByPath(engine, "Canvas/MainMenuScreen/Endless").ok) << "the menu is locked";
  events->Submit();  // starts editing
  events->TypeText("Kit");
  events->Submit();  // ends it
  // With editing ended, Down moves the selection from the field to the button, and the next Submit
  // presses it, so no pointer is needed inside the dialog.
  events->Navigate(platform::NavDirection::Down);
  Frame();
  EXPECT_EQ(SelectedPath(), "GamesService/SignIn/Panel/SignIn");
  events->Submit();
  Frames(2);
  EXPECT_FALSE(Shown(kSignIn));
  EXPECT_EQ(service->Player(), "Kit");
  EXPECT_TRUE(PlayGamesManager::playServices);
  EXPECT_EQ(Picture(), "icon_achievements");
  EXPECT_TRUE(Shown("Canvas/MainMenuScreen/Leaderboards"));
  EXPECT_TRUE(platform::ClickByPath(engine, "Canvas/MainMenuScreen/Endless").ok) << "unlocked again";
}

TEST_F(GamesServiceScreensTest, BackOrABadNameLeavesTheButtonASignInButton) {
  Click("Canvas/MainMenuScreen/PlayGames");
  // Three blanks have a length within 1 to 16, so the refusal shows that blanks alone do not make
  // a name.
  SetValue("GamesService/SignIn/Panel/Name", "   ");
  Click("GamesService/SignIn/Panel/SignIn");
  EXPECT_TRUE(Shown(kSignIn)) << "the dialog stays up and says why";
  EXPECT_NE(TextAt("GamesService/SignIn/Panel/Hint").find("1 to 16"), std::string::npos);
  Escape();
  Frames(2);
  EXPECT_FALSE(Shown(kSignIn));
  EXPECT_EQ(service->Player(), std::nullopt);
  EXPECT_FALSE(PlayGamesManager::playServices);
  EXPECT_EQ(Picture(), "icon_signin");
  // One line covers both the refused name and the Escape: a refused name leaves the request open,
  // and closing the dialog is what answers it.
  EXPECT_EQ(LogCount("the sign-in was cancelled"), 1) << ::testing::PrintToString(log->Lines());

  // And once more, closed with its own Back button: still one sign-in per click.
  Click("Canvas/MainMenuScreen/PlayGames");
  Click("GamesService/SignIn/Panel/Back");
  Frames(2);
  // The log is counted over the whole test, so 2 means this click added exactly one cancellation.
  EXPECT_EQ(LogCount("the sign-in was cancelled"), 2);
  EXPECT_EQ(LogCount("already being asked"), 0);
}

TEST_F(GamesServiceScreensTest, KnownProfilesArePickedFromTheDialog) {
  SignInAs("Ada");
  std::optional<platform::SignInStatus> status;
  // Asked of the service directly, since the menu's button no longer opens the dialog once Ada is
  // signed in.
  service->SignInInteractively([&status](platform::SignInStatus s) { status = s; });
  Frame();
  EXPECT_EQ(TextAt("GamesService/SignIn/Panel/Profile0/Text"), "Ada");
  Click("GamesService/SignIn/Panel/Profile0");
  Frame();
  // An empty optional never equals a status, so this also fails when the callback has not run.
  EXPECT_EQ(status, platform::SignInStatus::Success);
  // Picking a known profile signs it in again without adding a second entry of the same name.
  EXPECT_EQ(service->Profiles(), (std::vector<std::string>{"Ada"}));
}

TEST_F(GamesServiceScreensTest, AchievementsScreenShowsEachWithItsStateAndBackCloses) {
  SignInAs("Ada");
  service->ReportProgress(GPGSIds::achievement_decadent, 100.0, nullptr);
  // Half progress gives the third state: 100 unlocks, 50 reads as "50%", and an achievement never
  // reported reads as "Locked". It must not raise the count above 1 of 12.
  service->ReportProgress(GPGSIds::achievement_tailored, 50.0, nullptr);
  Frame();
  Click("Canvas/MainMenuScreen/PlayGames");  // now the achievements button
  ASSERT_TRUE(Shown(kAchievements));
  EXPECT_NE(TextAt("GamesService/Achievements/Panel/Player").find("1 of 12"), std::string::npos);
  // Keyed by the name on screen, so the order of the rows does not matter; a missing name reads as
  // an empty state and fails the checks below.
  std::map<std::string, std::string> state;
  for (int i = 0; i < 12; ++i) {
    const std::string row = "GamesService/Achievements/Panel/Row" + std::to_string(i);
    state[TextAt(row + "/Name")] = TextAt(row + "/State");
    EXPECT_FALSE(TextAt(row + "/Description").empty());
  }
  // Searching backwards from position 0 is a starts-with test; whatever follows the line break is
  // left open.
  EXPECT_EQ(state["Sweet Tooth"].rfind("Unlocked\n", 0), 0u) << state["Sweet Tooth"];
  EXPECT_EQ(state["Fresh Coat"], "50%");
  EXPECT_EQ(state["Shining Bright"], "Locked");
  Escape();
  EXPECT_FALSE(Shown(kAchievements));
  EXPECT_TRUE(Shown(kHome));
}

TEST_F(GamesServiceScreensTest, LeaderboardPageAndTheServicesScreenOfEveryBoard) {
  SignInAs("Ada");
  service->ReportScore(120, GPGSIds::leaderboard_highest_score, nullptr);
  // Session scores are in milliseconds: 76000 is 76 seconds, shown as 1:16 further down.
  service->ReportScore(76000, GPGSIds::leaderboard_longest_session, nullptr);
  // This best is only in the preferences, not reported to the service, and the gap between 180 and
  // 120 is what brings up the upload button.
  prefs->WriteFloat(saved::kHighScore, 180.0f);
  Click("Canvas/MainMenuScreen/Leaderboards");
  Frames(3);
  ASSERT_EQ(ShownPages(), (std::vector<std::string>{kLeaderboards}));
  EXPECT_EQ(TextAt("Canvas/LeaderboardsPage/Name1"), "1. Ada");
  EXPECT_EQ(TextAt("Canvas/LeaderboardsPage/Score1"), "120");
  EXPECT_EQ(TextAt("Canvas/LeaderboardsPage/Name2"), "2.") << "rows past the entries keep their text";
  ASSERT_TRUE(Shown("Canvas/LeaderboardsPage/Upload")) << "the stored 180 beats the board's 120";
  Click("Canvas/LeaderboardsPage/Upload");
  Frames(3);
  EXPECT_EQ(service->BestScore(GPGSIds::leaderboard_highest_score), 180);
  EXPECT_EQ(TextAt("Canvas/LeaderboardsPage/Score1"), "180");
  // With 180 on both sides the stored score no longer beats the board, so there is nothing left to
  // upload.
  EXPECT_FALSE(Shown("Canvas/LeaderboardsPage/Upload"));

  Click("Canvas/LeaderboardsPage/AllBoards");
  ASSERT_TRUE(Shown(kBoards));
  EXPECT_EQ(TextAt("GamesService/Leaderboards/Panel/BoardName"), "Best score");
  EXPECT_EQ(TextAt("GamesService/Leaderboards/Panel/Row0/Score"), "180");
  Click("GamesService/Leaderboards/Panel/Tab2");
  EXPECT_EQ(TextAt("GamesService/Leaderboards/Panel/BoardName"), "Longest session");
  EXPECT_EQ(TextAt("GamesService/Leaderboards/Panel/Row0/Score"), "1:16");
  EXPECT_EQ(TextAt("GamesService/Leaderboards/Panel/Own"), "You: rank 1  -  1:16");
  EXPECT_FALSE(Shown("GamesService/Leaderboards/Panel/Empty"));
  EXPECT_EQ(LitTabs(), (std::vector<bool>{false, false, true})) << "the chosen board's tab alone is lit";
  // No score was reported for this board. Coming from a filled one, it also shows that the earlier
  // board's row is cleared rather than left standing.
  Click("GamesService/Leaderboards/Panel/Tab1");
  EXPECT_EQ(LitTabs(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(TextAt("GamesService/Leaderboards/Panel/Row0/Name"), "") << "an empty board's rows stay blank";
  ASSERT_TRUE(Shown("GamesService/Leaderboards/Panel/Empty"));
  EXPECT_EQ(TextAt("GamesService/Leaderboards/Panel/Empty"), "No scores yet");
  Escape();
  EXPECT_FALSE(Shown(kBoards));
  EXPECT_EQ(ShownPages(), (std::vector<std::string>{kLeaderboards})) << "one step back for one press";
  Escape();
  EXPECT_EQ(ShownPages(), (std::vector<std::string>{kHome})) << "the back key hides the page too";
}

TEST_F(GamesServiceScreensTest, UnlockNoticesTakeTurnsAtTheBottomAndGoInRealTime) {
  SignInAs("Ada");
  engine.time.timeScale = 0.0f;  // a paused run does not hold a notice up
  // Both unlocks are reported before a frame runs, so the second has to wait behind the first
  // instead of replacing it.
  service->ReportProgress(GPGSIds::achievement_decadent, 100.0, nullptr);
  service->ReportProgress(GPGSIds::achievement_resplendant, 100.0, nullptr);
  Frame();
  ASSERT_TRUE(Shown("GamesServiceNotice/Toast"));
  EXPECT_EQ(TextAt("GamesServiceNotice/Toast/Name"), "Sweet Tooth");
  const platform::Rect r = platform::ResolveUiNode(At("GamesServiceNotice/Toast")).PixelRect();
  const float middle = static_cast<float>(engine.screen().Height()) / 2.0f;
  // Y grows upward here. On a screen 960 high the middle is 480, so the notice must start above
  // 780 or end below 180; the next check then rules out the upper half.
  EXPECT_TRUE(r.y > middle + 300.0f || r.y + r.height < middle - 300.0f)
      << "the notice keeps clear of the centre: " << r.y << " " << r.height;
  EXPECT_LT(r.y + r.height, middle) << "and of the pages' top lines";
  // A step of 3.1 seconds outlasts one notice but not two: the second's time starts when the first
  // goes, so it is up after this step and gone after the next.
  engine.Advance(3.1);
  EXPECT_EQ(TextAt("GamesServiceNotice/Toast/Name"), "Shining Bright");
  engine.Advance(3.1);
  EXPECT_FALSE(Shown("GamesServiceNotice/Toast"));
}

}  // namespace
}  // namespace sparkbot::test
