// The calibration countdown and the tilt settings page, and what the tilt input makes of them.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "player/TiltCalibration.h"
#include "player/TiltConfiguration.h"
#include "player/TiltInput.h"
#include "tests/tilt/TiltFixture.h"

namespace sparkbot::test {
namespace {

// Frames of 1/8 s add up exactly, so the countdown's boundaries are hit without rounding.
constexpr double kFrame = 0.125;

class CalibrationTest : public TiltFixture {
 public:
  CalibrationTest() {
    panel = engine.CreateObject("TiltCalibration");
    panel->SetActive(false);
    timer = engine.CreateObject("Timer", panel)->AddComponent<platform::Text>();
    calibration = panel->AddComponent<TiltCalibration>();
    calibration->timerText = timer;
  }

  // The tilt input as a fresh control object would read the settings.
  float TiltValue(float reading) {
    auto* tilt = engine.CreateObject("Tilt")->AddComponent<TiltInput>();
    return tilt->ValueOf(reading);
  }

  platform::GameObject* panel = nullptr;
  platform::Text* timer = nullptr;
  TiltCalibration* calibration = nullptr;
};

struct CountdownStep {
  int frames;  // since the panel was opened
  const char* text;
  bool stored;
  bool open;
};

// Frozen game time, since the panel is also opened from the pause menu.
TEST_F(CalibrationTest, CountsDownInRealTimeThenStoresTheReadingAndCloses) {
  engine.time.timeScale = 0.0f;
  HoldPhone(0.25f);
  panel->SetActive(true);
  EXPECT_EQ(timer->text, "5");
  const std::vector<CountdownStep> steps = {
      {1, "5", false, true},
      {9, "4", false, true},
      {40, "1", false, true},
      {41, "Done! (offset: 0.25)", true, true},  // the first frame below 1 s left
      {56, "Done! (offset: 0.25)", true, true},  // exactly -1 left: not yet
      {57, "Done! (offset: 0.25)", true, false},
  };
  int done = 0;
  for (const CountdownStep& step : steps) {
    engine.Frames(step.frames - done, kFrame);
    done = step.frames;
    EXPECT_EQ(timer->text, step.text) << step.frames;
    EXPECT_EQ(prefs->HasKey("CalibratedTilt"), step.stored) << step.frames;
    EXPECT_EQ(panel->ActiveSelf(), step.open) << step.frames;
  }
  EXPECT_FLOAT_EQ(prefs->ReadFloat("CalibratedTilt", 0.0f), 0.25f);
}

TEST_F(CalibrationTest, ReadingIsTakenOnceEvenIfThePhoneMovesAfterwards) {
  HoldPhone(-0.4f);
  panel->SetActive(true);
  engine.Frames(41, kFrame);
  HoldPhone(0.9f);
  engine.Frames(10, kFrame);
  EXPECT_FLOAT_EQ(prefs->ReadFloat("CalibratedTilt", 0.0f), -0.4f);
  EXPECT_EQ(timer->text, "Done! (offset: -0.4)");
}

TEST_F(CalibrationTest, ClosingEarlyKeepsTheEarlierCalibrationAndReopeningStartsAfresh) {
  prefs->WriteFloat("CalibratedTilt", 0.1f);
  HoldPhone(0.6f);
  panel->SetActive(true);
  engine.Frames(39, kFrame);
  EXPECT_EQ(timer->text, "1");
  panel->SetActive(false);
  EXPECT_FLOAT_EQ(prefs->ReadFloat("CalibratedTilt", 0.0f), 0.1f);

  panel->SetActive(true);
  EXPECT_EQ(timer->text, "5");
  engine.Frames(39, kFrame);  // a fresh six seconds, not the rest of the first showing
  EXPECT_FLOAT_EQ(prefs->ReadFloat("CalibratedTilt", 0.0f), 0.1f);
  engine.Frames(2, kFrame);
  EXPECT_FLOAT_EQ(prefs->ReadFloat("CalibratedTilt", 0.0f), 0.6f);
}

TEST_F(CalibrationTest, HoldingThePhoneAsCalibratedStandsStill) {
  HoldPhone(0.3f);
  panel->SetActive(true);
  engine.Frames(41, kFrame);
  EXPECT_FLOAT_EQ(TiltValue(0.3f), 0.0f);
  EXPECT_NEAR(TiltValue(0.4f), 0.3f, 1e-5f);  // 0.1 past neutral at the default sensitivity 3
  EXPECT_NEAR(TiltValue(0.0f), -0.9f, 1e-5f);
}

class ConfigurationTest : public TiltFixture {
 public:
  ConfigurationTest() {
    page = engine.CreateObject("TiltConfiguration");
    page->SetActive(false);
    sensitivity = MakeSlider("Sensitivity", 1.0f, 10.0f);
    deadzone = MakeSlider("Deadzone", 0.0f, 0.5f);
    forget = engine.CreateObject("ResetCalibration", page);
    forget->SetActive(false);
    config = page->AddComponent<TiltConfiguration>();
    config->sensitivity = sensitivity;
    config->deadzone = deadzone;
    config->resetCalibration = forget;
    // As the menu wires it: every change saves both sliders.
    for (platform::Slider* s : {sensitivity, deadzone}) {
      s->onValueChanged.Subscribe([this](float) { config->SaveSliders(); }, config);
    }
  }

  platform::Slider* MakeSlider(const std::string& name, float min, float max) {
    auto* s = engine.CreateObject(name, page)->AddComponent<platform::Slider>();
    s->SetMinValue(min);
    s->SetMaxValue(max);
    return s;
  }

  float TiltValue(float reading) {
    auto* tilt = engine.CreateObject("Tilt")->AddComponent<TiltInput>();
    return tilt->ValueOf(reading);
  }

  platform::GameObject* page = nullptr;
  platform::Slider* sensitivity = nullptr;
  platform::Slider* deadzone = nullptr;
  platform::GameObject* forget = nullptr;
  TiltConfiguration* config = nullptr;
};

struct StoredSettings {
  const char* label;
  bool stored;
  float sensitivity, deadzone;  // stored, when stored
  float shownSensitivity, shownDeadzone;
};

class ConfigurationOpenTest : public ConfigurationTest,
                              public ::testing::WithParamInterface<StoredSettings> {};

// Opening the page must show what is stored and store nothing of its own: the sliders start
// at other values, and every change saves both.
TEST_P(ConfigurationOpenTest, SlidersShowTheStoredSettingsAndLeaveThemAlone) {
  const StoredSettings& c = GetParam();
  if (c.stored) {
    prefs->WriteFloat("tiltSensitivity", c.sensitivity);
    prefs->WriteFloat("tiltDeadzone", c.deadzone);
  }
  page->SetActive(true);
  EXPECT_FLOAT_EQ(sensitivity->Value(), c.shownSensitivity);
  EXPECT_FLOAT_EQ(deadzone->Value(), c.shownDeadzone);
  EXPECT_EQ(prefs->HasKey("tiltSensitivity"), c.stored);
  EXPECT_EQ(prefs->HasKey("tiltDeadzone"), c.stored);
  if (c.stored) {
    EXPECT_FLOAT_EQ(prefs->ReadFloat("tiltSensitivity", 0.0f), c.sensitivity);
    EXPECT_FLOAT_EQ(prefs->ReadFloat("tiltDeadzone", -1.0f), c.deadzone);
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, ConfigurationOpenTest,
                         ::testing::Values(StoredSettings{"nothing", false, 0, 0, 3.0f, 0.0f},
                                           StoredSettings{"both", true, 5.0f, 0.2f, 5.0f, 0.2f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConfigurationTest, MovedSlidersAreStoredAndShapeTheTilt) {
  page->SetActive(true);
  sensitivity->SetValue(5.0f);
  deadzone->SetValue(0.1f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat("tiltSensitivity", 0.0f), 5.0f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat("tiltDeadzone", 0.0f), 0.1f);
  EXPECT_FLOAT_EQ(TiltValue(0.08f), 0.0f);      // inside the dead zone
  EXPECT_NEAR(TiltValue(0.15f), 0.75f, 1e-5f);  // beyond it, in full
  EXPECT_NEAR(TiltValue(-0.15f), -0.75f, 1e-5f);
}

TEST_F(ConfigurationTest, ForgetButtonShowsForAStoredCalibrationAndForgetsIt) {
  page->SetActive(true);
  EXPECT_FALSE(forget->ActiveSelf());
  page->SetActive(false);

  prefs->WriteFloat("CalibratedTilt", 0.2f);
  page->SetActive(true);
  EXPECT_TRUE(forget->ActiveSelf());
  config->ResetCalibration();
  EXPECT_FALSE(prefs->HasKey("CalibratedTilt"));
  EXPECT_NEAR(TiltValue(0.1f), 0.3f, 1e-5f);  // neutral is flat again

  page->SetActive(false);
  page->SetActive(true);
  EXPECT_TRUE(forget->ActiveSelf());  // nothing hides it; forgetting again is harmless
  config->ResetCalibration();
  EXPECT_FALSE(prefs->HasKey("CalibratedTilt"));
}

}  // namespace
}  // namespace sparkbot::test
