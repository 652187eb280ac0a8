// The settings page's sliders: each shows its value in words beside it as it moves, and leaving
// the page, however it is left, stores what the sliders were moved to.
#include <string>
#include <vector>

#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct WordsCase {
  const char* name;
  std::vector<std::string> clicks;  // from the home page to the slider's page
  const char* slider;
  const char* value;
  const char* words;
};

class SliderWords : public MenuFixture, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(SliderWords, FollowTheSlider) {
  const WordsCase& c = GetParam();
  LoadMenu();
  for (const auto& path : c.clicks) Click(path);
  SetValue(c.slider, c.value);
  EXPECT_EQ(TextAt(std::string(c.slider) + "Value"), c.words);
}

const std::vector<std::string> kSettings = {"Canvas/MainMenuScreen/Settings"};
const std::vector<std::string> kTilt = {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls",
                                        "Canvas/Controls/Configure"};

INSTANTIATE_TEST_SUITE_P(
    Sliders, SliderWords,
    ::testing::Values(
        // Volumes and the glow as a share of their travel, the bottom as "Off".
        WordsCase{"MusicLowest", kSettings, "Canvas/Options/Music", "-40", "Off"},
        WordsCase{"MusicFirstLaunch", kSettings, "Canvas/Options/Music", "-15", "42 %"},
        WordsCase{"MusicHighest", kSettings, "Canvas/Options/Music", "20", "100 %"},
        WordsCase{"EffectsJustAboveSilence", kSettings, "Canvas/Options/Effects", "-39.99", "1 %"},
        WordsCase{"GlowOff", kSettings, "Canvas/Options/PostProcessing", "0", "Off"},
        WordsCase{"GlowHalf", kSettings, "Canvas/Options/PostProcessing", "1.5", "50 %"},
        // The scales as percentages of themselves.
        WordsCase{"RenderScale", kSettings, "Canvas/Options/RenderScale", "0.5", "50 %"},
        WordsCase{"ControlsSize", kSettings, "Canvas/Options/UISize", "1.25", "125 %"},
        WordsCase{"ControlsOpacity", kSettings, "Canvas/Options/UIOpacity", "0.1", "10 %"},
        // The tilt settings as numbers.
        WordsCase{"Sensitivity", kTilt, "Canvas/TiltConfiguration/Sensitivity", "4", "4.0"},
        WordsCase{"DeadZone", kTilt, "Canvas/TiltConfiguration/Deadzone", "0.15", "0.15"}),
    [](const auto& info) { return std::string(info.param.name); });

// The words show the stored setting as soon as the page opens, before anything moves.
TEST_F(MenuFixture, SliderWordsShowTheStoredSettingOnOpening) {
  LoadMenu();
  prefs->WriteFloat(saved::kMusicVolume, -80.0f);
  prefs->WriteFloat(saved::kUISize, 0.75f);
  Click("Canvas/MainMenuScreen/Settings");
  EXPECT_EQ(TextAt("Canvas/Options/MusicValue"), "Off");
  EXPECT_EQ(TextAt("Canvas/Options/UISizeValue"), "75 %");
}

struct LeaveCase {
  const char* name;
  std::vector<std::string> clicks;  // empty: the back key
};

class LeavingSettings : public MenuFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingSettings, StoresTheSliders) {
  LoadMenu();
  Click("Canvas/MainMenuScreen/Settings");
  SetValue("Canvas/Options/Music", "-40");
  SetValue("Canvas/Options/Effects", "-12");
  SetValue("Canvas/Options/RenderScale", "0.8");
  SetValue("Canvas/Options/UIOpacity", "0.3");
  if (GetParam().clicks.empty()) {
    Escape();
  } else {
    for (const auto& path : GetParam().clicks) Click(path);
  }
  EXPECT_FALSE(Shown(kOptions));
  EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 99.0f), -80.0f) << "the lowest position is silence";
  EXPECT_EQ(prefs->ReadFloat(saved::kSFXVolume, 99.0f), -12.0f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kRenderScale, 99.0f), 0.8f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kUIOpacity, 99.0f), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingSettings,
                         ::testing::Values(LeaveCase{"BackButton", {"Canvas/Options/Back"}},
                                           LeaveCase{"BackKey", {}},
                                           // and then home from the control page by the key
                                           LeaveCase{"ToTheControlPage", {"Canvas/Options/Controls"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page looked at and left untouched stores nothing: a stored value it showed clamped stays.
TEST_F(MenuFixture, LeavingUntouchedStoresNothing) {
  LoadMenu();
  prefs->WriteFloat(saved::kUISize, 7.0f);
  Click("Canvas/MainMenuScreen/Settings");
  Escape();
  EXPECT_FALSE(Shown(kOptions));
  EXPECT_EQ(prefs->ReadFloat(saved::kUISize, 99.0f), 7.0f);
  EXPECT_FALSE(prefs->HasKey(saved::kSFXVolume));
}

}  // namespace
}  // namespace sparkbot::test
