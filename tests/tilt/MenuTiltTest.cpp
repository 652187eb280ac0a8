// The tilt settings reached through the real main menu: the page's controls are wired to the
// scripts by name, so a field renamed on either side would leave the page silently dead.
#include <string>

#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

class MenuTilt : public MenuFixture {
 protected:
  void OpenTiltSettings() {
    Click("Canvas/MainMenuScreen/Settings");
    Click("Canvas/Options/Controls");
    Click("Canvas/Controls/Configure");
  }
  float SliderAt(const std::string& path) const {
    return At(path)->GetComponent<platform::Slider>()->Value();
  }
};

TEST_F(MenuTilt, ConfigureCalibrateAndForgetThroughThePages) {
  prefs->WriteFloat("tiltSensitivity", 4.0f);
  LoadMenu();
  EXPECT_EQ(TextAt("Canvas/Controls/Configure/Text"), "Configure tilt");
  OpenTiltSettings();
  ASSERT_EQ(ShownPages(), std::vector<std::string>{kTiltConfiguration});
  EXPECT_FLOAT_EQ(SliderAt("Canvas/TiltConfiguration/Sensitivity"), 4.0f);
  EXPECT_FALSE(Shown("Canvas/TiltConfiguration/ResetCalibration"));

  SetValue("Canvas/TiltConfiguration/Deadzone", "0.1");
  EXPECT_FLOAT_EQ(prefs->ReadFloat("tiltDeadzone", 0.0f), 0.1f);
  EXPECT_FLOAT_EQ(prefs->ReadFloat("tiltSensitivity", 0.0f), 4.0f);

  input->First<platform::Accelerometer>()->SetAcceleration({0.5f, 0.0f, -0.85f});
  Click("Canvas/TiltConfiguration/Calibrate");
  ASSERT_TRUE(Shown(kTiltCalibration));
  Seconds(5.1);
  EXPECT_EQ(TextAt("Canvas/TiltCalibration/Panel/Timer"), "Done! (offset: 0.5)");
  EXPECT_FLOAT_EQ(prefs->ReadFloat("CalibratedTilt", 0.0f), 0.5f);
  Seconds(2.0);
  EXPECT_FALSE(Shown(kTiltCalibration));

  Escape();  // back to the settings, then in again: the forget button now shows
  Click("Canvas/Options/Controls");
  Click("Canvas/Controls/Configure");
  ASSERT_TRUE(Shown("Canvas/TiltConfiguration/ResetCalibration"));
  Click("Canvas/TiltConfiguration/ResetCalibration");
  EXPECT_FALSE(prefs->HasKey("CalibratedTilt"));
}

}  // namespace
}  // namespace sparkbot::test
