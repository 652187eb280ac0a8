// The settings page: its sliders show the stored settings when it opens, and saving stores
// them, the volume sliders' lowest position as the mix's silence.
#include <cmath>
#include <limits>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

// For tests that move sliders on an open page. SettingsFill derives from MenuFixture instead,
// because it has to write the store before the page opens and reads it.
class SettingsPage : public MenuFixture {
 protected:
  void SetUp() override {
    LoadMenu();
    Click("Canvas/MainMenuScreen/Settings");
  }
  // Leaving by the Back button is what stores the sliders and goes home, so a test that saves
  // twice must click Settings again in between.
  void Save() { Click("Canvas/Options/Back"); }
};

// The slider positions to set and the values expected in the store afterwards. They differ only at
// the bottom: -40 is stored as -80.
struct SaveCase {
  const char* name;
  float music, sfx;
  float storedMusic, storedSfx;
};

class SettingsSaveVolumes : public SettingsPage, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SettingsSaveVolumes, StoresSilenceForTheLowestPosition) {
  const SaveCase& c = GetParam();
  // std::to_string writes six decimals, so -39.5 goes in as "-39.500000". The values used here
  // survive that exactly, which lets the volumes below be compared with plain equality.
  SetValue("Canvas/Options/Music", std::to_string(c.music));
  SetValue("Canvas/Options/Effects", std::to_string(c.sfx));
  SetValue("Canvas/Options/PostProcessing", "0");
  SetValue("Canvas/Options/RenderScale", "0.8");
  SetValue("Canvas/Options/UISize", "1.25");
  SetValue("Canvas/Options/UIOpacity", "0.7");
  Save();
  EXPECT_TRUE(Shown(kHome)) << "saving goes home";
  // The fallback of 99 lies outside every expected value, so a setting that was not stored at all
  // fails here.
  EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 99.0f), c.storedMusic);
  EXPECT_EQ(prefs->ReadFloat(saved::kSFXVolume, 99.0f), c.storedSfx);
  EXPECT_EQ(prefs->ReadFloat(saved::kPostProcessing, 99.0f), 0.0f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kRenderScale, 99.0f), 0.8f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kUISize, 99.0f), 1.25f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kUIOpacity, 99.0f), 0.7f);
}

// JustAbove shows that -39.5 is stored as it stands, so only the very bottom turns into silence.
// MusicOnlyLowest shows that each volume is translated on its own.
INSTANTIATE_TEST_SUITE_P(Volumes, SettingsSaveVolumes,
                         ::testing::Values(SaveCase{"BothLowest", -40, -40, -80, -80},
                                           SaveCase{"JustAbove", -39.5f, -39.5f, -39.5f, -39.5f},
                                           SaveCase{"MusicOnlyLowest", -40, 5, -80, 5},
                                           SaveCase{"Loud", 20, 0, 20, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A move is heard at once; only saving stores it.
TEST_F(SettingsPage, VolumeSliderMovesTheMixBeforeItIsSaved) {
  auto* mixer = engine.Service<platform::AudioMixer>();
  ASSERT_NE(mixer, nullptr);
  // Read before the slider moves, as the reference for the check after the loop.
  const float stored = prefs->ReadFloat(saved::kMusicVolume, 99.0f);
  // The second step matters too: going from -40 to -39 must bring the mix back from -80 to -39.
  for (const auto& [slider, heard] : {std::pair{-40.0f, -80.0f}, std::pair{-39.0f, -39.0f}}) {
    SetValue("Canvas/Options/Music", std::to_string(slider));
    float v = 0;
    ASSERT_TRUE(mixer->GetFloat("musicvolume", v));
    EXPECT_EQ(v, heard);
  }
  EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 99.0f), stored);
}

// With store false the key is left as the launch left it and stored is ignored. complaint tells
// whether opening the page must log a line about this key.
struct FillCase {
  const char* name;
  const char* key;
  bool store;
  float stored;
  const char* slider;
  float shown;
  bool complaint;
};

class SettingsFill : public MenuFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(SettingsFill, SlidersShowTheStoredSettings) {
  const FillCase& c = GetParam();
  LoadMenu();
  if (c.store) prefs->WriteFloat(c.key, c.stored);
  Click("Canvas/MainMenuScreen/Settings");
  EXPECT_FLOAT_EQ(At(c.slider)->GetComponent<platform::Slider>()->Value(), c.shown);
  // The key is matched together with its quotes, so a complaint about another setting does not
  // count, and a repeated one fails.
  EXPECT_EQ(LogCount(std::string("stored \"") + c.key + "\""), c.complaint ? 1 : 0);
}

// NaN compares false with everything, so a check made only of "below the minimum" and "above the
// maximum" would let it through to the slider.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Stored, SettingsFill,
    ::testing::Values(
        // The first launch stored -15 for the music; the effects have no first-launch value.
        FillCase{"MusicFirstLaunch", saved::kMusicVolume, false, 0, "Canvas/Options/Music", -15, false},
        FillCase{"SfxAbsent", saved::kSFXVolume, false, 0, "Canvas/Options/Effects", 1, false},
        FillCase{"StoredSfx", saved::kSFXVolume, true, -12.5f, "Canvas/Options/Effects", -12.5f, false},
        // Silence is stored as -80 and shown at the slider's lowest position, as saved.
        FillCase{"Silence", saved::kMusicVolume, true, -80, "Canvas/Options/Music", -40, false},
        FillCase{"TooLoud", saved::kMusicVolume, true, 55, "Canvas/Options/Music", 20, true},
        FillCase{"RenderScaleAbsent", saved::kRenderScale, false, 0, "Canvas/Options/RenderScale", 0.5f,
                 false},
        FillCase{"RenderScaleZero", saved::kRenderScale, true, 0, "Canvas/Options/RenderScale", 0.1f, true},
        FillCase{"OpacityNotANumber", saved::kUIOpacity, true, kNaN, "Canvas/Options/UIOpacity", 0.5f, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Silence saved, the page opened again and saved untouched: still silence.
TEST_F(SettingsPage, SilenceSurvivesAnotherSave) {
  // The reopened slider stands at -40 for the stored -80. Storing that position untranslated would
  // turn silence into a quiet but audible mix.
  SetValue("Canvas/Options/Music", "-40");
  Save();
  Click("Canvas/MainMenuScreen/Settings");
  Save();
  EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 99.0f), -80.0f);
}

}  // namespace
}  // namespace sparkbot::test
