// The on-screen d-pad and joystick of a run, driven by fingers through the driver's `touch`
// exactly as fingers in the window reach them: the robot walks, stops, and stands still with
// both arrows held.
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/common/ProgramRunner.h"

namespace {

using nlohmann::json;
using sparkbot::test::ProgramRun;
using sparkbot::test::ProgramRunner;

// A scenario written line by line; each line's number finds its output.
struct Script {
  std::string text;
  int lines = 0;
  int Add(const std::string& line) {
    text += line + "\n";
    return ++lines;
  }
  // A finger's move, time for the robot to answer, and the robot read back: that line's number.
  int Step(const std::string& touch, const std::string& wait) {
    Add(touch);
    Add(wait);
    return Add("tree Player");
  }
};

// "controlMethod" 1 is the joystick, 2 the d-pad. A player with a death behind them gets no
// first-run help over the arena.
Script StartRun(int controlMethod) {
  Script s;
  s.Add("set controlMethod int " + std::to_string(controlMethod));
  s.Add("set deaths int 1");
  s.Add("load Endless");
  s.Add("frames 3");
  return s;
}

const json* FindChild(const json& tree, const std::string& name) {
  if (tree.value("name", "") == name) return &tree;
  if (!tree.contains("children")) return nullptr;
  for (const auto& c : tree["children"]) {
    if (const json* found = FindChild(c, name)) return found;
  }
  return nullptr;
}

json ComponentOf(const json& object, const std::string& type) {
  for (const auto& c : object.value("components", json::array())) {
    if (c["type"] == type) return c;
  }
  return {};
}

// The centre of an object's rectangle, in screen pixels: the arena's canvas is laid out one
// unit to a pixel on the headless 1080 x 1920 screen.
struct Point {
  double x = 0, y = 0;
  std::string Moved(double dx) const { return std::to_string(x + dx) + " " + std::to_string(y); }
  std::string Words() const { return Moved(0); }
};

bool CentreOf(const json& tree, const std::string& name, Point& out) {
  const json* o = FindChild(tree, name);
  if (o == nullptr) return false;
  const json r = ComponentOf(*o, "RectTransform").value("rect", json::array());
  if (r.size() != 4) return false;
  out = {r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2};
  return true;
}

double RobotX(const ProgramRun& r, int line) {
  return r.Line(line)["tree"]["position"][0].get<double>();
}

double RobotSpeed(const ProgramRun& r, int line) {
  return ComponentOf(r.Line(line)["tree"], "Rigidbody2D")["velocity"][0].get<double>();
}

class OnScreenControls : public ::testing::Test {
 protected:
  // Where the controls are: read from the running scene rather than copied from its layout.
  void SetUp() override {
    Script s = StartRun(2);
    const int tree = s.Add("tree Canvas/RunInterface/Controls/LeftControls");
    ProgramRun layout = runner.Run(s.text);
    ASSERT_EQ(layout.exitCode, 0) << layout.raw.substr(0, 2000);
    const json& controls = layout.Line(tree)["tree"];
    ASSERT_TRUE(CentreOf(controls, "LeftButton", left)) << controls.dump().substr(0, 2000);
    ASSERT_TRUE(CentreOf(controls, "RightButton", right));
    ASSERT_TRUE(CentreOf(controls, "JoystickControl", joystick));
  }

  ProgramRunner runner{"on-screen-controls"};
  Point left, right, joystick;
};

TEST_F(OnScreenControls, HeldArrowsWalkTheRobotAndBothTogetherStandStill) {
  Script s = StartRun(2);
  const int start = s.Add("tree Player");
  const int walkedRight = s.Step("touch 1 began " + right.Words(), "advance 0.5");
  const int lifted = s.Step("touch 1 ended", "frames 2");
  const int walkedLeft = s.Step("touch 2 began " + left.Words(), "advance 0.5");
  const int both = s.Step("touch 3 began " + right.Words(), "frames 2");
  s.Add("advance 0.5");
  const int bothLater = s.Add("tree Player");
  const int canceled = s.Step("touch 3 canceled", "frames 2");
  const int rightButton = s.Add("tree Canvas/RunInterface/Controls/LeftControls/DpadControl/RightButton");
  ProgramRun r = runner.Run(s.text);
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);

  EXPECT_GT(RobotX(r, walkedRight), RobotX(r, start) + 1.0) << "holding the right arrow walks right";
  EXPECT_GT(RobotSpeed(r, walkedRight), 0.0);
  EXPECT_EQ(RobotSpeed(r, lifted), 0.0) << "letting go stops the robot";
  EXPECT_LT(RobotX(r, walkedLeft), RobotX(r, lifted) - 1.0) << "holding the left arrow walks left";
  EXPECT_EQ(RobotSpeed(r, both), 0.0) << "both arrows held";
  EXPECT_NEAR(RobotX(r, bothLater), RobotX(r, both), 1e-3);
  // A finger the system takes away lets its arrow go; the other thumb still holds the left one.
  EXPECT_LT(RobotSpeed(r, canceled), 0.0);
  EXPECT_EQ(ComponentOf(r.Line(rightButton)["tree"], "PointerEvents")["held"], false);
}

TEST_F(OnScreenControls, DraggedJoystickSteersAtTwiceItsDeflection) {
  // The knob moves up to 100 units: a drag of 50 is half deflection, already full speed.
  Script s = StartRun(1);
  const int start = s.Add("tree Player");
  s.Add("touch 4 began " + joystick.Words());
  const int right = s.Step("touch 4 moved " + joystick.Moved(50), "advance 0.5");
  const int quarterLeft = s.Step("touch 4 moved " + joystick.Moved(-25), "frames 2");
  const int released = s.Step("touch 4 ended", "frames 2");
  const int stick = s.Add("tree Canvas/RunInterface/Controls/LeftControls/JoystickControl");
  ProgramRun r = runner.Run(s.text);
  ASSERT_EQ(r.exitCode, 0) << r.raw.substr(0, 2000);

  const double full = RobotSpeed(r, right);
  EXPECT_GT(RobotX(r, right), RobotX(r, start) + 1.0) << "dragged right, the robot walks right";
  EXPECT_GT(full, 0.0);
  EXPECT_NEAR(RobotSpeed(r, quarterLeft), -0.5 * full, 0.05 * full) << "a quarter to the left is half speed";
  EXPECT_EQ(RobotSpeed(r, released), 0.0) << "released, the joystick centres";
  const json knob = ComponentOf(r.Line(stick)["tree"], "OnScreenJoystick");
  EXPECT_EQ(knob["held"], false);
  EXPECT_EQ(knob["value"], json::array({0.0, 0.0}));
}

}  // namespace
