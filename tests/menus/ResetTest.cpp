// The saved-data reset from its confirmation: what is kept, deleted and written, the notice
// states of the skins it takes away, the achievement, and the reload behind the overlay.
#include <string>
#include <variant>

#include "online/AchievementManager.h"
#include "online/GPGSIds.h"
#include "saved/ResetSaveStore.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

// Each test starts with the menu loaded and the confirmation open, so a body only seeds the
// preferences and confirms. The seeds are written after the launch and therefore replace whatever
// it stored.
class ResetTest : public MenuFixture {
 protected:
  void SetUp() override {
    GPGSIds::EnsureLoaded();
    LoadMenu();
    Click("Canvas/MainMenuScreen/Settings");
    Click("Canvas/Options/Reset");
    // A fatal failure in SetUp keeps the test body from running, so no test clicks Yes on a page
    // that never opened.
    ASSERT_TRUE(Shown(kReset));
  }
  void ConfirmReset() { Click("Canvas/ResetConfirmation/Yes"); }
};

// The choice that throws data away looks unlike the one that keeps it.
TEST_F(ResetTest, TheResetButtonLooksDestructive) {
  auto colour = [this](const char* path) { return At(path)->GetComponent<platform::Image>()->color; };
  const platform::Color yes = colour("Canvas/ResetConfirmation/Yes");
  const platform::Color no = colour("Canvas/ResetConfirmation/No");
  // The margin is against green alone: a red of 0.9 needs a green below 0.5, and blue is not
  // looked at.
  EXPECT_GT(yes.r, yes.g + 0.4f) << "red";
  EXPECT_FALSE(yes.r == no.r && yes.g == no.g && yes.b == no.b);
}

TEST_F(ResetTest, KeepsTheRecordNameAndSettingsAndDeletesTheRest) {
  auto& p = *prefs;
  // The seeds differ from the defaults that the next test expects, such as a render scale of 0.75
  // against 0.3. A setting overwritten with its default can't pass for a kept one.
  p.WriteFloat(saved::kHighScore, 250.0f);
  p.WriteFloat(saved::kPlatformerBestTime, 42.5f);
  p.WriteString(saved::kUsername, "robo fan");
  p.WriteInt(saved::kControlMethod, 2);
  p.WriteFloat(saved::kPostProcessing, 0.0f);
  p.WriteFloat(saved::kRenderScale, 0.75f);
  p.WriteFloat(saved::kCalibratedTilt, 0.12f);
  p.WriteFloat(saved::kTiltSensitivity, 6.0f);
  p.WriteFloat(saved::kTiltDeadzone, 0.1f);
  p.WriteFloat(saved::kUISize, 1.3f);
  p.WriteFloat(saved::kUIOpacity, 0.9f);
  p.WriteFloat(saved::kMusicVolume, -80.0f);
  p.WriteFloat(saved::kSFXVolume, -7.0f);
  // These have to exist before the reset, or their absence afterwards would prove nothing.
  for (const char* key :
       {saved::kMoney, saved::kTotalMoney, saved::kDeaths, saved::kTotalJumps, saved::kPlays, saved::kStarts,
        saved::kControls, saved::kHasPlayedTutorial, saved::kSkinTrol, saved::kSkinCrown,
        saved::kTotalPurchasedSkin, "Skinninja", "Backgroundneon"}) {
    p.WriteInt(key, 9);
  }
  p.WriteFloat(saved::kPlaytime, 999.0f);
  // Both positions start away from 0, so the 0 expected later can only come from the reset.
  p.WriteInt(saved::kEquippedSkin, 4);
  p.WriteInt(saved::kEquippedBackground, 2);

  ConfirmReset();

  // The size check at the end counts this copy: 13 kept values, 4 owned items and 2 positions make
  // 19. It catches a leftover or newly written key that no line here names, so a further key
  // written by the reset must raise the sum.
  const auto snap = p.Snapshot();
  // Every fallback in these reads differs from the expected value, so a deleted key fails instead
  // of passing by its fallback.
  EXPECT_EQ(p.ReadFloat(saved::kHighScore, 0), 250.0f);
  EXPECT_EQ(p.ReadFloat(saved::kPlatformerBestTime, 0), 42.5f);
  EXPECT_EQ(p.ReadString(saved::kUsername, ""), "robo fan");
  EXPECT_EQ(p.ReadInt(saved::kControlMethod, -1), 2);
  EXPECT_EQ(p.ReadFloat(saved::kPostProcessing, 9), 0.0f);
  EXPECT_FLOAT_EQ(p.ReadFloat(saved::kRenderScale, 9), 0.75f);
  EXPECT_FLOAT_EQ(p.ReadFloat(saved::kCalibratedTilt, 9), 0.12f);
  EXPECT_EQ(p.ReadFloat(saved::kTiltSensitivity, 9), 6.0f);
  EXPECT_FLOAT_EQ(p.ReadFloat(saved::kTiltDeadzone, 9), 0.1f);
  EXPECT_FLOAT_EQ(p.ReadFloat(saved::kUISize, 9), 1.3f);
  EXPECT_FLOAT_EQ(p.ReadFloat(saved::kUIOpacity, 9), 0.9f);
  EXPECT_EQ(p.ReadFloat(saved::kMusicVolume, 9), -80.0f);
  EXPECT_EQ(p.ReadFloat(saved::kSFXVolume, 9), -7.0f);
  // HasKey is asked because a stored 0 would look the same as a missing key to a read with
  // fallback 0.
  for (const char* key :
       {saved::kMoney, saved::kTotalMoney, saved::kDeaths, saved::kTotalJumps, saved::kPlays, saved::kStarts,
        saved::kPlaytime, saved::kControls, saved::kHasPlayedTutorial, saved::kSkinTrol, saved::kSkinCrown,
        saved::kTotalPurchasedSkin, "Skinninja", "Backgroundneon", saved::kShowedTiredRobotUnlockScreen}) {
    EXPECT_FALSE(p.HasKey(key)) << key << " survived the reset";
  }
  for (const char* key : {saved::kSkinRobot, saved::kBackgroundLab, saved::kSkinIdle, saved::kBackgroundBg}) {
    EXPECT_EQ(p.ReadInt(key, 0), 1) << key;
  }
  EXPECT_EQ(p.ReadInt(saved::kEquippedSkin, -1), 0);
  EXPECT_EQ(p.ReadInt(saved::kEquippedBackground, -1), 0);
  // Nothing beyond the kept records and settings, the four owned items and the two equipped
  // positions.
  EXPECT_EQ(snap.size(), 13u + 4u + 2u);
}

// Keys never set are present afterwards with the reset's own defaults.
TEST_F(ResetTest, AbsentKeptKeysGetTheResetDefaults) {
  ConfirmReset();
  auto& p = *prefs;
  // The menu's first launch stored "MusicVolume" and the name; the rest were never set.
  EXPECT_EQ(p.ReadFloat(saved::kMusicVolume, 9), -15.0f);
  // The fallback "absent" tells a stored empty name from a missing one.
  EXPECT_EQ(p.ReadString(saved::kUsername, "absent"), "");
  for (const auto& [key, value] :
       {std::pair{saved::kHighScore, 0.0f}, std::pair{saved::kRenderScale, 0.3f},
        std::pair{saved::kCalibratedTilt, 0.0f}, std::pair{saved::kTiltSensitivity, 4.0f},
        std::pair{saved::kPostProcessing, 1.0f}, std::pair{saved::kSFXVolume, 1.0f},
        std::pair{saved::kUISize, 1.0f}, std::pair{saved::kUIOpacity, 0.5f}}) {
    EXPECT_TRUE(p.HasKey(key)) << key;
    EXPECT_FLOAT_EQ(p.ReadFloat(key, 99.0f), value) << key;
  }
  EXPECT_EQ(p.ReadInt(saved::kControlMethod, -1), 0);
  EXPECT_FALSE(p.HasKey(saved::kPlatformerBestTime)) << "no best time is made up";
}

struct NoticeCase {
  int before;  // -1: absent
  bool held;   // written 2 afterwards; else absent
};

TEST_F(ResetTest, ShownNoticesAreHeldBackAndTheTiredRobotsIsDeleted) {
  // Only 1 and 2 leave a 2 behind. A missing key, a 0 and the 3 beyond them all end with no key.
  const NoticeCase cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}, {3, false}};
  for (const NoticeCase& c : cases) {
    for (const char* key : {saved::kShowed200PointUnlockScreen, saved::kShowed400PointUnlockScreen,
                            saved::kShowedEvilRobotUnlockScreen, saved::kShowedTiredRobotUnlockScreen}) {
      // All cases share one store, and a held case leaves 2 in it, so every key is set or deleted
      // anew each time round.
      if (c.before < 0) {
        prefs->DeleteKey(key);
      } else {
        prefs->WriteInt(key, c.before);
      }
    }
    // The store is called directly because confirming on the page also brings on a scene reload,
    // which would get between the cases.
    engine.FindObjectOfType<ResetSaveStore>()->Reset();
    for (const char* key : {saved::kShowed200PointUnlockScreen, saved::kShowed400PointUnlockScreen,
                            saved::kShowedEvilRobotUnlockScreen}) {
      EXPECT_EQ(prefs->HasKey(key), c.held) << key << " was " << c.before;
      // A notice at 1 is raised to 2, not kept as it was.
      EXPECT_EQ(prefs->ReadInt(key, 0), c.held ? 2 : 0) << key << " was " << c.before;
    }
    EXPECT_FALSE(prefs->HasKey(saved::kShowedTiredRobotUnlockScreen)) << "was " << c.before;
  }
}

TEST_F(ResetTest, ReportsItsAchievementAndReloadsBehindTheOverlay) {
  // With an empty id, a queue holding one empty entry would satisfy the comparison below.
  ASSERT_FALSE(GPGSIds::achievement_alzheimers.empty());
  auto* achievements = engine.FindObjectOfType<AchievementManager>();
  ASSERT_NE(achievements, nullptr);
  // Loading the menu has already counted, so the reload is measured against this number.
  const auto loads = engine.SceneLoads();
  ConfirmReset();
  // Comparing the whole list also rules out a second entry for the same reset.
  EXPECT_EQ(achievements->achievementsToAward, std::vector<std::string>{GPGSIds::achievement_alzheimers});
  EXPECT_TRUE(Shown("Canvas/ResetScreen"));

  // The two waits bracket the reload: it has not happened 1.4 seconds after the confirmation and
  // has by 1.4 + 0.2 = 1.6.
  Seconds(1.4);
  EXPECT_EQ(engine.SceneLoads(), loads) << "still the scene the reset was made in";
  EXPECT_TRUE(Shown("Canvas/ResetScreen"));
  Seconds(0.2);
  EXPECT_EQ(engine.SceneLoads(), loads + 1);
  Frames(2);
  EXPECT_FALSE(Shown("Canvas/ResetScreen"));
  EXPECT_TRUE(Shown(kHome));
  // The launch was counted before the reset; the reload within the launch does not count it
  // again, so the next launch is a first one.
  EXPECT_FALSE(prefs->HasKey(saved::kStarts));
  EXPECT_EQ(LogCount("first time launching"), 1);
  // The reset deletes this key, so the 1 was written again by the reloaded menu.
  EXPECT_EQ(prefs->ReadInt(saved::kControls, 0), 1);
}

// Without an achievement queue the reset still completes.
TEST_F(ResetTest, CompletesWithoutAnAchievementManager) {
  prefs->WriteInt(saved::kMoney, 50);
  // Deactivating the object is enough for the reset to find no manager, as the log line below
  // confirms.
  engine.FindObjectOfType<AchievementManager>()->gameObject->SetActive(false);
  ConfirmReset();
  EXPECT_FALSE(prefs->HasKey(saved::kMoney));
  EXPECT_EQ(prefs->ReadInt(saved::kSkinIdle, 0), 1);
  EXPECT_TRUE(log->Contains("no AchievementManager in the scene"));
  // This is past the moment of the reload, which the test above places between 1.4 and 1.6
  // seconds.
  Seconds(1.6);
  EXPECT_TRUE(Shown(kHome));
}

}  // namespace
}  // namespace sparkbot::test
