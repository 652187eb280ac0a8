// The words for the controls follow the device: the keys on a desktop, tilting on a phone, in
// the first help page, the tutorial's hint, the calibration and the endless page.
#include <string>

#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct Words {
  bool desktop;
  const char* help;  // contained in the help page's body
  const char* tutorial;
  const char* calibration;
  const char* endless;  // contained in the endless page's hint
};

class DeviceWords : public MenuFixture, public ::testing::WithParamInterface<Words> {};

TEST_P(DeviceWords, NameTheControlsOfTheDevice) {
  const Words& w = GetParam();
  app->desktop = w.desktop;
  LoadMenu();
  EXPECT_EQ(TextAt("Canvas/TiltCalibration/Panel/Hint"), w.calibration);
  EXPECT_NE(TextAt("Canvas/EndlessPage/Hint").find(w.endless), std::string::npos)
      << TextAt("Canvas/EndlessPage/Hint");
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frame();
  EXPECT_NE(TextAt("Canvas/FirstTimeScreen/Body").find(w.help), std::string::npos)
      << TextAt("Canvas/FirstTimeScreen/Body");
  EXPECT_EQ(TextAt("Canvas/TutorialHints/TiltAnimation/Text"), w.tutorial);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceWords,
                         ::testing::Values(Words{false, "Tilt to steer", "Tilt your phone to move",
                                                 "Hold the device as you play", "Tap the round buttons"},
                                           Words{true, "arrow keys", "Arrow keys to move",
                                                 "Keep off the keys while it counts", "Space jumps"}),
                         [](const ::testing::TestParamInfo<Words>& info) {
                           return info.param.desktop ? "Desktop" : "Phone";
                         });

}  // namespace
}  // namespace sparkbot::test
