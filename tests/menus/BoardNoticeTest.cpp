// A games-service board says "empty" one way, centred where its rows stand (signed out, what
// would fill it; signed in with nothing on it, that there is no score yet; its rows as soon as a
// score is there), and the home page's robot wears the equipped skin.
#include "cosmetics/CosmeticManager.h"
#include "online/PlayGamesLeaderboard.h"
#include "online/PlayGamesManager.h"
#include "platform/render/Sprite.h"
#include "scenes/kit/BoardParts.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

TEST_F(MenuFixture, TheLeaderboardsPageSaysEmptyOneWay) {
  PlayGamesManager::playServices = false;
  LoadMenu();
  menu->leaderboardsScreen.Get()->SetActive(true);
  Frame();
  auto* board = engine.FindObjectOfType<PlayGamesLeaderboard>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(TextAt("Canvas/LeaderboardsPage/Empty"), ui::BoardNotice::kSignedOut);
  EXPECT_FALSE(board->leaderboardNames[0].Get()->gameObject->ActiveSelf());
  EXPECT_FALSE(board->leaderboardScores[9].Get()->gameObject->ActiveSelf());

  PlayGamesManager::playServices = true;
  Frame();
  EXPECT_EQ(TextAt("Canvas/LeaderboardsPage/Empty"), ui::BoardNotice::kEmpty);
  EXPECT_FALSE(board->leaderboardScores[0].Get()->gameObject->ActiveSelf());

  board->leaderboardScores[0].Get()->text = "12";
  Frame();
  EXPECT_FALSE(Shown("Canvas/LeaderboardsPage/Empty"));
  EXPECT_TRUE(board->leaderboardNames[0].Get()->gameObject->ActiveSelf());
  EXPECT_TRUE(board->leaderboardScores[9].Get()->gameObject->ActiveSelf());
}

}  // namespace
}  // namespace sparkbot::test

namespace sparkbot::test {
namespace {

// The home page's robot wears what the shop equipped, as soon as the page shows again.
TEST_F(MenuFixture, TheHomeRobotWearsTheEquippedSkin) {
  prefs->WriteInt("Skinninja", 1);
  LoadMenu();
  Frames(2);
  auto sprite = [this] { return At("Canvas/MainMenuScreen/Robot")->GetComponent<platform::Image>()->sprite; };
  auto* skins = engine.FindWithTag("SkinManager")->GetComponent<CosmeticManager>();
  EXPECT_EQ(sprite(), skins->Cosmetics()[0]->Icon->name);
  Click("Canvas/MainMenuScreen/Shop");
  Click("Canvas/CustomizationScreen/Content/Skins/Next");
  Click("Canvas/CustomizationScreen/Content/Skins/Next");
  Click("Canvas/CustomizationScreen/Content/Skins/Equip");
  ASSERT_EQ(prefs->ReadInt(saved::kEquippedSkin, 0), 2);
  Click("Canvas/CustomizationScreen/Content/Back");
  ASSERT_TRUE(Shown("Canvas/MainMenuScreen"));
  EXPECT_EQ(sprite(), skins->Cosmetics()[2]->Icon->name);
}

}  // namespace
}  // namespace sparkbot::test
