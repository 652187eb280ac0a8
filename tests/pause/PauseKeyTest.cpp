// The pause key from every device, stepping back through the pause pages, the pages without a
// mouse, and saving the settings page.
#include <string>
#include <vector>

#include "cosmetics/BackgroundSound.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Slider.h"
#include "tests/pause/PauseFixture.h"

namespace sparkbot::test {
namespace {

struct PauseKey {
  const char* name;
  const char* connect;  // a gamepad to plug in first, or null
  const char* path;
};

class PauseKeyDevices : public PauseFixture, public ::testing::WithParamInterface<PauseKey> {};

TEST_P(PauseKeyDevices, PausesAndResumes) {
  const PauseKey& k = GetParam();
  LoadEndless();
  if (k.connect != nullptr) {
    ASSERT_EQ(input->RunCommand("connect", {k.connect}), "");
  }
  Frame();

  Tap(k.path);
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  RampValues();
  ASSERT_EQ(Scale(), 0.0f);

  Tap(k.path);
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  RampValues();
  EXPECT_EQ(Scale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Keys, PauseKeyDevices,
                         ::testing::Values(PauseKey{"Escape", nullptr, "<Keyboard>/escape"},
                                           PauseKey{"XInputStart", "XInput", "<XInputController>/start"},
                                           PauseKey{"DualShockStart", "DualShock",
                                                    "<DualShockGamepad>/start"},
                                           PauseKey{"PhoneBack", nullptr, "*/{Back}"}),
                         [](const auto& info) { return std::string(info.param.name); });

class PausePagesTest : public PauseFixture {
 protected:
  void SetUp() override {
    LoadEndless();
    Escape();
    RampValues();
    ASSERT_EQ(Scale(), 0.0f);
  }
};

// Each page opened from the pause panel, and the key brings the panel back, still paused.
struct BackCase {
  const char* button;  // on the pause panel
  const char* page;
};

class PauseKeyBack : public PausePagesTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(PauseKeyBack, ReturnsToThePausePanel) {
  const std::string page = std::string("Canvas/") + GetParam().page;
  Click(std::string("Canvas/PausePanel/") + GetParam().button);
  Frame();
  ASSERT_TRUE(Shown(page));
  ASSERT_FALSE(Shown("Canvas/PausePanel"));

  Escape();
  EXPECT_FALSE(Shown(page));
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_EQ(Scale(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Pages, PauseKeyBack,
                         ::testing::Values(BackCase{"Settings", "Settings"},
                                           BackCase{"Restart", "RestartConfirm"},
                                           BackCase{"Quit", "QuitConfirm"}));

TEST_F(PausePagesTest, TiltPageStepsBackToSettingsButNotFromCalibration) {
  // The tilt pages belong to the settings; stand-ins are enough to see the key's order.
  platform::GameObject* tilt = engine.CreateObject("TiltConfiguration", At("Canvas"));
  platform::GameObject* calibration = engine.CreateObject("TiltCalibration", tilt);
  menu->TiltConfiguration = tilt;
  menu->TiltCalibration = calibration;
  At("Canvas/PausePanel")->SetActive(false);

  Escape();  // calibration open: nothing moves
  EXPECT_TRUE(tilt->ActiveInHierarchy());
  EXPECT_TRUE(calibration->ActiveInHierarchy());
  EXPECT_FALSE(Shown("Canvas/Settings"));

  calibration->SetActive(false);
  Escape();
  EXPECT_FALSE(tilt->ActiveInHierarchy());
  EXPECT_TRUE(Shown("Canvas/Settings"));
  Escape();
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(PausePagesTest, PanelWorksWithoutAMouse) {
  // Opening the panel put navigation on Resume.
  ASSERT_NE(events->Selected(), nullptr);
  EXPECT_EQ(events->Selected()->gameObject, At("Canvas/PausePanel/Resume"));

  events->Navigate(platform::NavDirection::Down);
  Frame();
  EXPECT_EQ(events->Selected()->gameObject, At("Canvas/PausePanel/Restart"));
  events->Submit();
  Frame();
  ASSERT_TRUE(Shown("Canvas/RestartConfirm"));
  // A dialog opens on "No", so a second press of submit keeps the run.
  EXPECT_EQ(events->Selected()->gameObject, At("Canvas/RestartConfirm/No"));
  events->Submit();
  Frame();
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(events->Selected()->gameObject, At("Canvas/PausePanel/Resume"));

  events->Submit();
  Frame();
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  RampValues();
  EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(PausePagesTest, PauseFillsTheSlidersFromTheStore) {
  Escape();
  RampValues();
  prefs->WriteFloat(saved::kMusicVolume, -12.0f);
  prefs->WriteFloat(saved::kSFXVolume, -80.0f);  // silence: shown at the slider's lowest
  prefs->WriteFloat(saved::kPostProcessing, 0.0f);
  Escape();
  RampValues();
  EXPECT_EQ(menu->musicSlider->Value(), -12.0f);
  EXPECT_EQ(menu->sfxSlider->Value(), -40.0f);
  EXPECT_EQ(menu->graphicsSlider->Value(), 0.0f);
}

TEST_F(PausePagesTest, RunLeftWhilePausedByASceneLoadStartsTheNextUnpaused) {
  // Not through the menu's confirmations: a load from outside, as the driver's "load" does.
  engine.LoadScene("Endless");
  Frame();
  engine.time.timeScale = 1.0f;
  Pick();
  Frame();
  EXPECT_FALSE(PauseMenu::GameIsPaused);
  Escape();
  EXPECT_TRUE(PauseMenu::GameIsPaused);
  EXPECT_TRUE(menu->changingSpeed);
  RampValues();
  EXPECT_EQ(Scale(), 0.0f);
}

struct VolumeCase {
  float slider;
  float stored;
};

class SettingsSave : public PausePagesTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SettingsSave, StoresEverySliderOnALaterFrameWhileFrozen) {
  const VolumeCase& c = GetParam();
  Click("Canvas/PausePanel/Settings");
  Frame();
  menu->musicSlider->SetValue(c.slider);
  menu->sfxSlider->SetValue(c.slider);
  menu->graphicsSlider->SetValue(1.5f);
  menu->renderScaleSlider->SetValue(0.75f);
  menu->UIScale->SetValue(1.25f);
  menu->UIOpacity->SetValue(0.8f);

  Click("Canvas/Settings/Back");
  EXPECT_FALSE(prefs->HasKey(saved::kUISize));  // not in the frame of the click
  Frame();
  Frame();
  ASSERT_EQ(Scale(), 0.0f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kMusicVolume, 99.0f), c.stored);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kSFXVolume, 99.0f), c.stored);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kPostProcessing, 99.0f), 1.5f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kRenderScale, 99.0f), 0.75f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kUISize, 99.0f), 1.25f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kUIOpacity, 99.0f), 0.8f);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));

  // The mix followed the slider at once, with the same silence rule.
  float music = 0.0f;
  ASSERT_TRUE(engine.Service<platform::AudioMixer>()->GetFloat("musicvolume", music));
  EXPECT_FLOAT_EQ(music, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Volumes, SettingsSave,
                         ::testing::Values(VolumeCase{-40.0f, -80.0f}, VolumeCase{-39.9f, -39.9f},
                                           VolumeCase{5.0f, 5.0f}));

// Leaving the settings page another way than its Back button stores the sliders too.
struct LeaveCase {
  const char* name;
  const char* click;  // null: the pause key
  const char* then;   // the page shown after
};

class SettingsLeave : public PausePagesTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SettingsLeave, StoresTheMovedSliders) {
  const LeaveCase& c = GetParam();
  Click("Canvas/PausePanel/Settings");
  Frame();
  SetValue("Canvas/Settings/Music", "-40");
  SetValue("Canvas/Settings/UISize", "0.75");
  if (c.click != nullptr) {
    Click(c.click);
  } else {
    Escape();
  }
  Frame();
  Frame();
  EXPECT_TRUE(Shown(c.then));
  EXPECT_EQ(prefs->ReadFloat(saved::kMusicVolume, 99.0f), -80.0f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat(saved::kUISize, 99.0f), 0.75f);
  EXPECT_EQ(Scale(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Ways, SettingsLeave,
                         ::testing::Values(LeaveCase{"PauseKey", nullptr, "Canvas/PausePanel"},
                                           LeaveCase{"TiltSettings", "Canvas/Settings/Tilt",
                                                     "Canvas/TiltConfiguration"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sparkbot::test

namespace sparkbot::test {
namespace {

// The music stands still under the pause and carries on where it stopped.
TEST_F(PauseFixture, MusicPausesWithTheGameAndResumesAfter) {
  LoadEndless();
  Seconds(1.0);
  // The music renders off the frames; a second of frames can come before it is there.
  for (BackgroundSound* track : engine.FindObjectsOfType<BackgroundSound>()) track->WaitForTheTrack();
  platform::GameObject* sound = engine.FindWithTag("SoundManager");
  ASSERT_NE(sound, nullptr);
  auto* music = sound->GetComponent<platform::AudioSource>();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->IsPlaying());

  Escape();
  RampValues();
  ASSERT_EQ(Scale(), 0.0f);
  EXPECT_TRUE(music->IsPaused());
  double heldAt = music->Time();
  Seconds(1.0);
  EXPECT_EQ(music->Time(), heldAt);

  Escape();
  RampValues();
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(music->IsPaused());
}

}  // namespace
}  // namespace sparkbot::test
