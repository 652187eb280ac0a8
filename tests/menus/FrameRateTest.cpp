// The frame rate the player picks: in step with the display, 60, 120 or unlimited, stored and
// handed to the application at the start and at once when picked; 120 until then, and a stored
// value that is none of the choices read as 120. The frame-rate display shows unless hidden.
#include <string>

#include "saved/FrameRate.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct RateCase {
  const char* name;
  bool stored;
  int value;
  bool vsync;
  int target;
};

class FrameRateChoice : public MenuFixture, public ::testing::WithParamInterface<RateCase> {};

TEST_P(FrameRateChoice, ReachesTheApplication) {
  const RateCase& c = GetParam();
  if (c.stored) prefs->WriteInt(saved::kFrameRate, c.value);
  saved::ApplyFrameRate(engine);
  EXPECT_EQ(app->vsync, c.vsync);
  EXPECT_EQ(app->targetFrameRate, c.target);
}

INSTANTIATE_TEST_SUITE_P(Choices, FrameRateChoice,
                         ::testing::Values(RateCase{"Unset", false, 0, false, 120},
                                           RateCase{"Vsync", true, 0, true, 0},
                                           RateCase{"Sixty", true, 60, false, 60},
                                           RateCase{"HundredTwenty", true, 120, false, 120},
                                           RateCase{"Unlimited", true, -1, false, -1},
                                           RateCase{"NotAChoice", true, 75, false, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuFixture, TheDisplayPagePicksTheRateAndHidesTheDisplay) {
  prefs->WriteInt(saved::kFrameRate, 60);
  LoadMenu();
  Click("Canvas/MainMenuScreen/Settings");
  Click("Canvas/Options/Display");
  EXPECT_EQ(TextAt("Canvas/Display/FrameRate/Label"), "60 a second") << "the stored choice";
  SetValue("Canvas/Display/FrameRate", "3");
  EXPECT_EQ(prefs->ReadInt(saved::kFrameRate, 0), -1);
  EXPECT_EQ(app->targetFrameRate, -1);
  SetValue("Canvas/Display/FrameRate", "0");
  EXPECT_TRUE(app->vsync);

  EXPECT_EQ(TextAt("Canvas/Display/ShowFrameRate/Text"), "Frame rate shown");
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frame();
  EXPECT_TRUE(Shown("Canvas/RunInterface/FPS"));
  ASSERT_TRUE(engine.LoadSceneNow("MainMenuScreen"));
  Frame();
  Click("Canvas/MainMenuScreen/Settings");
  Click("Canvas/Options/Display");
  Click("Canvas/Display/ShowFrameRate");
  EXPECT_EQ(TextAt("Canvas/Display/ShowFrameRate/Text"), "Frame rate hidden");
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frame();
  EXPECT_FALSE(Shown("Canvas/RunInterface/FPS"));
}

}  // namespace
}  // namespace sparkbot::test
