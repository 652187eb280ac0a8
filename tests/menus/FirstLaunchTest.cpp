// The launch counter: first-launch defaults written once, one count per launch however often
// the menu is loaded, the per-load resets, and damaged counts.
#include <climits>
#include <optional>
#include <string>

#include "saved/StartCounter.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

using FirstLaunchTest = MenuFixture;

TEST_F(FirstLaunchTest, FreshInstallGetsTheDefaultsOnce) {
  LoadMenu();
  EXPECT_EQ(prefs->ReadInt(saved::kStarts, -1), 1);
  EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 0.0f), -15.0f);
  EXPECT_EQ(prefs->ReadInt(saved::kEquippedSkin, -1), 0);
  EXPECT_EQ(prefs->ReadInt(saved::kEquippedBackground, -1), 0);
  EXPECT_EQ(prefs->ReadInt(saved::kSkinIdle, 0), 1);
  EXPECT_EQ(prefs->ReadInt(saved::kBackgroundBg, 0), 1);
  EXPECT_TRUE(prefs->HasKey(saved::kUsername));
  EXPECT_EQ(prefs->ReadString(saved::kUsername, "absent"), "");
  EXPECT_EQ(prefs->ReadInt(saved::kControls, 0), 1);
  EXPECT_EQ(app->targetFrameRate, 120);
  Frames(10);
  EXPECT_EQ(LogCount("first time launching"), 1);
}

// Coming back to the menu in the same launch (from a run, or the reset's reload) resets the
// layout and lower-cases the name (accented letters too), but is not a launch; the copy the load made goes.
TEST_F(FirstLaunchTest, MenuLoadsWithinALaunchCountOnce) {
  LoadMenu();
  platform::GameObject* first = engine.FindWithTag(StartCounter::kTag);
  ASSERT_NE(first, nullptr);
  for (int load = 0; load < 2; ++load) {
    prefs->WriteInt(saved::kControls, 2);
    prefs->WriteString(saved::kUsername, "Robo FÄN");
    prefs->WriteFloat(saved::kMusicVolume, 3.0f);
    engine.LoadScene(load == 0 ? "MainMenuScreen" : "Endless");
    Frames(3);
    if (load == 1) {
      engine.LoadScene("MainMenuScreen");
      Frames(3);
    }
    EXPECT_EQ(prefs->ReadInt(saved::kStarts, -1), 1) << "load " << load;
    EXPECT_EQ(prefs->ReadInt(saved::kControls, 0), 1) << "load " << load;
    EXPECT_EQ(prefs->ReadString(saved::kUsername, ""), "robo fän") << "load " << load;
    EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 0.0f), 3.0f) << "load " << load;
    auto counters = engine.FindAllWithTag(StartCounter::kTag);
    ASSERT_EQ(counters.size(), 1u) << "load " << load;
    EXPECT_EQ(counters[0], first) << "the launch's first counter survives";
  }
  EXPECT_EQ(LogCount("first time launching"), 1);
}

struct LaunchCase {
  const char* name;
  std::optional<int> storedStarts;
  int expectedStarts;
  bool firstLaunchDefaults;
  bool complaint;  // a log line about the damaged count
};

class LaunchCount : public MenuFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchCount, CountsAndDefaults) {
  const LaunchCase& c = GetParam();
  if (c.storedStarts) prefs->WriteInt(saved::kStarts, *c.storedStarts);
  prefs->WriteFloat(saved::kMusicVolume, 4.0f);
  prefs->WriteInt(saved::kEquippedSkin, 3);
  prefs->WriteString(saved::kUsername, "MiXeD");
  LoadMenu();
  EXPECT_EQ(prefs->ReadInt(saved::kStarts, -1), c.expectedStarts);
  EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 0.0f), c.firstLaunchDefaults ? -15.0f : 4.0f);
  EXPECT_EQ(prefs->ReadInt(saved::kEquippedSkin, -1), c.firstLaunchDefaults ? 0 : 3);
  EXPECT_EQ(LogCount("first time launching"), c.firstLaunchDefaults ? 1 : 0);
  EXPECT_EQ(LogCount("stored launch count"), c.complaint ? 1 : 0);
  EXPECT_EQ(prefs->ReadString(saved::kUsername, ""), "mixed");
  EXPECT_EQ(prefs->ReadInt(saved::kSkinIdle, 0), 1);
  EXPECT_EQ(prefs->ReadInt(saved::kBackgroundBg, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Launches, LaunchCount,
    ::testing::Values(LaunchCase{"Absent", std::nullopt, 1, true, false},
                      // A reset deletes the count, so the next launch is a first one again.
                      LaunchCase{"ZeroAfterReset", 0, 1, true, false},
                      LaunchCase{"Fifth", 4, 5, false, false}, LaunchCase{"Negative", -7, 1, true, true},
                      LaunchCase{"AtTheTop", INT_MAX, INT_MAX, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sparkbot::test
