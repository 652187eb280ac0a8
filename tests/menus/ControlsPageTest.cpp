// The controls page and the tilt page as a player meets them: the method list opens under a
// click or a touch, a method without tilt leaves no hole where its configure button stood, the
// tilt page shows the stored values in words from its first opening, and it says whether a
// calibration is stored.
#include <string>

#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

class ControlsPageTest : public MenuFixture {
 protected:
  void OpenControls() {
    LoadMenu();
    Click("Canvas/MainMenuScreen/Settings");
    Click("Canvas/Options/Controls");
  }
  platform::Vec2 CentreOf(const std::string& path) const {
    const platform::Rect r = platform::ResolveUiNode(At(path)).PixelRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  float YOf(const std::string& path) const {
    return At(path)->GetComponent<platform::RectTransform>()->anchoredPosition.y;
  }
  platform::Dropdown* Method() const {
    return At("Canvas/Controls/Method")->GetComponent<platform::Dropdown>();
  }
};

struct PointerCase {
  const char* name;
  int pointerId;
};

class MethodList : public ControlsPageTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(MethodList, OpensUnderAPressAndPicksTheOptionPressedNext) {
  OpenControls();
  const int id = GetParam().pointerId;
  const platform::Vec2 at = CentreOf("Canvas/Controls/Method");
  events->PointerDown(at, id);
  events->PointerUp(at, id);
  Frame();
  ASSERT_TRUE(Method()->IsExpanded());
  const platform::Rect row = Method()->OptionPixelRect(2);
  const platform::Vec2 d{row.x + row.width / 2, row.y + row.height / 2};
  events->PointerDown(d, id);
  events->PointerUp(d, id);
  Frame();
  EXPECT_FALSE(Method()->IsExpanded());
  EXPECT_EQ(Method()->Value(), 2);
  EXPECT_EQ(prefs->ReadInt(saved::kControlMethod, -1), 2);
}

INSTANTIATE_TEST_SUITE_P(Pointers, MethodList,
                         ::testing::Values(PointerCase{"Mouse", platform::kMousePointerId},
                                           PointerCase{"Finger", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsPageTest, AMethodWithoutTiltLeavesNoHoleWhereConfigureStood) {
  OpenControls();
  const float configureAt = YOf("Canvas/Controls/Configure");
  const float labelAt = YOf("Canvas/Controls/LayoutLabel");
  const float backAt = YOf("Canvas/Controls/Back");
  SetValue("Canvas/Controls/Method", "1");
  Frame();
  ASSERT_FALSE(Shown("Canvas/Controls/Configure"));
  // The layout choice's label takes the configure button's line, roughly.
  EXPECT_NEAR(YOf("Canvas/Controls/LayoutLabel"), configureAt + 60, 30);
  EXPECT_EQ(YOf("Canvas/Controls/Back") - backAt, YOf("Canvas/Controls/LayoutLabel") - labelAt);
  SetValue("Canvas/Controls/Method", "0");
  Frame();
  EXPECT_EQ(YOf("Canvas/Controls/LayoutLabel"), labelAt);
}

TEST_F(ControlsPageTest, TiltPageShowsTheStoredValuesAndTheCalibrationInWords) {
  prefs->WriteFloat("tiltSensitivity", 3.0f);
  prefs->WriteFloat("tiltDeadzone", 0.25f);
  OpenControls();
  Click("Canvas/Controls/Configure");
  EXPECT_EQ(TextAt("Canvas/TiltConfiguration/SensitivityValue"), "3.0");
  EXPECT_EQ(TextAt("Canvas/TiltConfiguration/DeadzoneValue"), "0.25");
  EXPECT_EQ(TextAt("Canvas/TiltConfiguration/CalibrationState"), "Not calibrated");

  ASSERT_EQ(input->RunCommand("tilt", {"0.5"}), "");
  Click("Canvas/TiltConfiguration/Calibrate");
  Seconds(8);
  ASSERT_FALSE(Shown("Canvas/TiltCalibration"));
  EXPECT_EQ(TextAt("Canvas/TiltConfiguration/CalibrationState"), "Calibrated (offset 0.5)");
  Click("Canvas/TiltConfiguration/ResetCalibration");
  EXPECT_EQ(TextAt("Canvas/TiltConfiguration/CalibrationState"), "Not calibrated");
}

}  // namespace
}  // namespace sparkbot::test
