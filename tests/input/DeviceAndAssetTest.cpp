// Devices, control paths, the touchscreen's fingers, the asset reader's errors and the
// scenario driver's commands.
#include <gtest/gtest.h>

#include <string>

#include "controls/Controls.h"
#include "platform/input/InputPath.h"
#include "tests/input/InputFixture.h"

namespace sparkbot::test {
namespace {

using namespace platform;

// --- control paths ---

TEST_F(InputTest, PathsSelectControlsByLayoutNameAliasAndUsage) {
  // The pads join after the fixture's default devices, and the order they are added here is the
  // order the expected lists below rely on: ds, xi, other.
  input.AddGamepad(GamepadType::DualShock, "ds");
  input.AddGamepad(GamepadType::XInput, "xi");
  input.AddGamepad(GamepadType::Other, "other");
  struct Case {
    const char* path;
    std::vector<std::string> expected;  // "device:control"
  };
  const Case cases[] = {
      {"<Gamepad>/leftStick/x", {"ds:leftStick/x", "xi:leftStick/x", "other:leftStick/x"}},
      {"<DualShockGamepad>/buttonSouth", {"ds:buttonSouth"}},
      {"<XInputController>/start", {"xi:start"}},
      {"<DualShockGamepad>/cross", {"ds:buttonSouth"}},  // the family's own name
      {"<gamepad>/BUTTONSOUTH", {"ds:buttonSouth", "xi:buttonSouth", "other:buttonSouth"}},
      {"*/{Back}", {"SystemKeys:back"}},
      {"<Keyboard>/1", {"Keyboard:digit1"}},
      {"<Keyboard>/up", {"Keyboard:upArrow"}},
      {"<Pointer>/press", {"Mouse:leftButton", "Touchscreen:press"}},
      {"<Accelerometer>/acceleration/z", {"Accelerometer:acceleration/z"}},
      {"<Gamepad>/dpad/*",
       {"ds:dpad/up", "ds:dpad/down", "ds:dpad/left", "ds:dpad/right", "xi:dpad/up", "xi:dpad/down",
        "xi:dpad/left", "xi:dpad/right", "other:dpad/up", "other:dpad/down", "other:dpad/left",
        "other:dpad/right"}},
      {"<Keyboard>/nosuchkey", {}},
      {"<Joystick>/trigger", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // The device name is joined with the control's path inside the device, so a nested control
    // reads as `ds:leftStick/x`.
    for (InputControl* control : input.FindControls(c.path))
      got.push_back(control->device()->name() + ":" + control->Path());
    EXPECT_EQ(got, c.expected) << c.path;
  }
}

TEST(ControlPathSyntax, BadPathsAreRefusedWithAReason) {
  struct Case {
    const char* path;
    const char* reason;
  };
  // These fail on their form alone, so no device or input system is needed. A path such as
  // `<Keyboard>/nosuchkey` is well formed and belongs to the lookup test above instead.
  const Case cases[] = {
      {"", "empty"},
      {"Keyboard/space", "must start with <Layout> or *"},
      {"<Keyboard/space", "layout name inside <>"},
      {"<>/space", "layout name inside <>"},
      {"<Keyboard>space", "where a / was expected"},
      {"<Keyboard>//space", "bad control name \"\""},
      {"<Keyboard>/sp ace", "bad control name"},
      {"*/{}", "bad control name"},
  };
  for (const Case& c : cases) {
    ControlPath parsed;
    std::string error;
    EXPECT_FALSE(ParseControlPath(c.path, parsed, error)) << c.path;
    // Only a fragment of the message is matched, so the wording around it can change without
    // breaking the case.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
  }
}

// --- devices ---

TEST_F(InputTest, ValuesAreClampedToTheControlsRangeAndNonFiniteOnesRefused) {
  Gamepad* pad = input.AddGamepad(GamepadType::Other);
  struct Case {
    const char* control;
    float in;
    float stored;
  };
  // One pad serves all the cases and each writes over the last: `leftStick/x` is stored as 1 for
  // 3.0, then as -1 for -3.0. The lower bound differs by control, -1 for a stick axis and 0 for a
  // trigger.
  const Case cases[] = {{"leftStick/x", 3.0f, 1.0f},
                        {"leftStick/x", -3.0f, -1.0f},
                        {"leftTrigger", -0.5f, 0.0f},
                        {"buttonSouth", 2.0f, 1.0f}};
  for (const Case& c : cases) {
    // Clamping counts as success, so `Set` returns true even for 3.0. The driver's `press` command
    // is stricter and refuses an out-of-range value with an error.
    EXPECT_TRUE(pad->Set(c.control, c.in));
    Step();
    EXPECT_EQ(pad->FindControl(c.control)->ReadValue(), c.stored) << c.control << " " << c.in;
  }
  // A false return covers two kinds of refusal: a value that is not finite, and a name the device
  // does not have.
  EXPECT_FALSE(pad->Set("leftStick/x", std::nanf("")));
  EXPECT_FALSE(pad->Set("rightStick/w", 1.0f));
  EXPECT_FALSE(keyboard().Press("hyperspace"));
}

TEST_F(InputTest, StickDeadzoneZeroesRestNoiseAndRescalesTheRest) {
  Gamepad* pad = input.AddGamepad(GamepadType::XInput);
  pad->stickDeadzone = 0.2f;
  // Past the zone the rest is stretched back to full range, (|raw| - 0.2) / (1 - 0.2) with the
  // sign kept: 0.6 gives 0.4 / 0.8 = 0.5, and -1 stays -1. 0.1 and -0.19 lie inside the zone and
  // read as 0.
  const std::pair<float, float> cases[] = {{0.1f, 0.0f}, {-0.19f, 0.0f}, {0.6f, 0.5f}, {-1.0f, -1.0f}};
  for (auto [raw, shaped] : cases) {
    pad->SetStick(pad->leftStick(), {raw, 0.0f});
    Step();
    // The subtraction and division are not exact in float, hence the tolerance. The y axis stays
    // at 0 throughout, so only the shaping along x is checked.
    EXPECT_NEAR(pad->ReadLeftStick().x, shaped, 1e-6f) << raw;
  }
  // 0.1 is below the 0.2 zone, so a trigger wrongly shaped like a stick would read 0 here.
  pad->Set("leftTrigger", 0.1f);  // triggers are not sticks
  Step();
  EXPECT_FLOAT_EQ(pad->FindControl("leftTrigger")->ReadValue(), 0.1f);
}

TEST_F(InputTest, TouchscreenTracksFingersByIdThroughTheirPhases) {
  Touchscreen& screen = touchscreen();
  // Reads the screen afresh at each call, so it shows the state left by the latest `Step`. The
  // order of the fingers is part of the comparison.
  const auto phases = [&] {
    std::vector<std::pair<int, TouchPhase>> out;
    for (const TouchState& t : screen.Touches()) out.emplace_back(t.touchId, t.phase);
    return out;
  };
  using P = std::vector<std::pair<int, TouchPhase>>;
  // Ids 4 and 9 are deliberately not 0 and 1: an id names a finger and is not its index in
  // `Touches()`.
  screen.BeginTouch(4, {10, 20});
  screen.BeginTouch(9, {30, 40});
  Step();
  EXPECT_EQ(phases(), (P{{4, TouchPhase::Began}, {9, TouchPhase::Began}}));
  EXPECT_TRUE(screen.AnyTouchDown());
  // No event is queued for this update, and that alone turns Began into Stationary.
  Step();
  EXPECT_EQ(phases(), (P{{4, TouchPhase::Stationary}, {9, TouchPhase::Stationary}}));

  screen.MoveTouch(9, {35, 45});
  // An ended finger stays listed with phase Ended for this one update, and the next `Step` drops
  // it. Code that reacts to Ended therefore has a single update in which to see it.
  screen.EndTouch(4);
  Step();
  EXPECT_EQ(phases(), (P{{4, TouchPhase::Ended}, {9, TouchPhase::Moved}}));
  EXPECT_EQ(screen.Touches()[0].position, (Vec2{10, 20})) << "an end without a position stays put";
  EXPECT_TRUE(screen.AnyTouchDown()) << "one finger is still down";
  // Finger 4 is still first in the list but has ended, so the screen's own position comes from
  // finger 9, moved to x = 35.
  EXPECT_EQ(screen.FindControl("position/x")->ReadValue(), 35.0f) << "the first finger still down";
  Step();
  EXPECT_EQ(phases(), (P{{9, TouchPhase::Stationary}}));

  // Moving an unknown id must not create a finger: the list after the next update holds only
  // finger 9.
  screen.MoveTouch(77, {1, 1});  // never began
  screen.CancelTouch(9);
  Step();
  EXPECT_EQ(phases(), (P{{9, TouchPhase::Canceled}}));
  // The canceled finger is still listed at this point, so `AnyTouchDown` has to go by phase and
  // not by whether the list is empty.
  EXPECT_FALSE(screen.AnyTouchDown());

  // Two more fingers than the screen can hold begin within one update. Id 9 is among them, so an
  // id can be used again after its finger was canceled.
  for (int id = 0; id < Touchscreen::kMaxTouches + 2; ++id) screen.BeginTouch(id, {1, 1});
  Step();
  EXPECT_EQ(screen.Touches().size(), static_cast<std::size_t>(Touchscreen::kMaxTouches))
      << "fingers past ten are dropped";
}

TEST_F(InputTest, AccelerometerEmulationFollowsKeysAndStickUntilARealReadingArrives) {
  input.emulateAccelerometer = true;
  Gamepad* pad = input.AddGamepad(GamepadType::Other);
  struct Case {
    const char* key;
    float stick;
    float x;
  };
  // A key tilts by 0.5 and the stick by half its value, so 0.4 gives 0.2. With `right` and a full
  // stick together the tilt is still 0.5, not 1. The last row shows it returning to level once
  // both are let go.
  const Case cases[] = {{"d", 0.0f, 0.5f},
                        {"leftArrow", 0.0f, -0.5f},
                        {nullptr, 0.4f, 0.2f},
                        {"right", 1.0f, 0.5f},
                        {nullptr, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    // Lets go of keys held by the previous case, or their tilt would leak into this one. `right`
    // is pressed by its alias and released as `rightArrow`. A case with a new key needs that key
    // in this list too.
    for (const char* k : {"d", "leftArrow", "rightArrow"}) keyboard().Release(k);
    if (c.key != nullptr) keyboard().Press(c.key);
    pad->Set("leftStick/x", c.stick);
    Step();
    EXPECT_FLOAT_EQ(accelerometer().acceleration().x, c.x) << (c.key ? c.key : "-") << " " << c.stick;
  }
  Drive("tilt", {"0.1", "0.2", "-0.9"});
  // While emulation runs, `d` would put x at 0.5, so x staying at 0.1 shows that the key no longer
  // counts.
  keyboard().Press("d");
  Step();
  EXPECT_EQ(accelerometer().acceleration(), (Vec3{0.1f, 0.2f, -0.9f})) << "a real reading ends the emulation";
}

// --- the asset reader ---

TEST(InputAssetReader, MalformedTextIsRefusedWithWhereAndWhat) {
  // Wraps the two fragments in a single map `M`, which is why the reasons below speak of
  // `actions[0]` and `bindings[0]`. Either fragment may be empty, giving an empty array.
  const auto asset = [](const std::string& actions, const std::string& bindings) {
    return R"({"maps":[{"name":"M","actions":[)" + actions + R"(],"bindings":[)" + bindings + "]}]}";
  };
  const std::string jump = R"({"name":"Jump","kind":"button"})";
  struct Case {
    std::string text;
    const char* reason;
  };
  // Unknown keys are errors rather than ignored, so a misspelling like `initalStateCheck` is
  // reported instead of silently leaving the option unset.
  const Case cases[] = {
      {"{\"maps\": [", "not valid JSON"},
      {"[]", "input asset: must be an object"},
      {R"({"mapz":[]})", "unknown key \"mapz\""},
      {R"({"maps":[{"actions":[]}]})", "maps[0]: \"name\" is required"},
      {R"({"maps":[{"name":"M"},{"name":"M"}]})", "maps[1]: a second map named \"M\""},
      {asset(R"({"name":"Jump","kind":"trigger"})", ""), "actions[0].kind: \"trigger\" is neither"},
      {asset(R"({"name":"Jump","kind":"button","initalStateCheck":true})", ""),
       "unknown key \"initalStateCheck\""},
      {asset(R"({"name":"Jump","kind":"button","initialStateCheck":"yes"})", ""), "must be true or false"},
      {asset(jump + "," + jump, ""), "a second action named \"Jump\""},
      {asset(jump, R"({"action":"Duck","path":"<Keyboard>/s"})"),
       "bindings[0].action: names no action of the map: \"Duck\""},
      {asset(jump, R"({"action":"Jump","path":"Keyboard/space"})"), "bindings[0].path: control path"},
      {asset(jump, R"({"action":"Jump","path":7})"), "bindings[0].path: must be a string"},
      {asset(jump, R"({"action":"Jump","composite":"2DVector","parts":[]})"),
       "bindings[0].composite: \"2DVector\" is not known"},
      {asset(jump, R"({"action":"Jump","composite":"1DAxis","parts":[]})"), "a composite needs parts"},
      {asset(jump, R"({"action":"Jump","composite":"1DAxis","parts":[{"name":"up","path":"<Keyboard>/w"}]})"),
       "\"up\" is not a part of a 1DAxis"},
      {R"({"controlSchemes":[{"name":"K"},{"name":"K"}]})", "a second scheme named \"K\""},
      {R"({"controlSchemes":[{"name":"K","devices":[{"path":"Keyboard"}]}]})",
       "controlSchemes[0].devices[0].path: control path"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(InputActionAsset::Parse(c.text, error), nullptr) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n  gave: " << error;
    // The same text goes through both entry points, which must agree: `Parse` returns null and
    // fills `error`, while `FromJson` throws.
    EXPECT_THROW(InputActionAsset::FromJson(c.text), InputAssetError) << c.text;
  }
  std::string error;
  // The helper's own wrapping is valid and an action may have no bindings, so the refusals above
  // come from the fragment each case puts in.
  EXPECT_NE(InputActionAsset::Parse(asset(jump, ""), error), nullptr);
  EXPECT_EQ(error, "");
}

// --- the scenario driver ---

TEST(InputDriverCommands, CheckRefusesBadLinesBeforeAnythingRuns) {
  struct Case {
    const char* verb;
    std::vector<std::string> args;
    const char* reason;  // "" for a good line
  };
  // The check covers the form of a line: verb, argument count, numbers, path syntax and known
  // names. `nan` is refused although the standard float parsers accept it. A touch may end without
  // a position, but one coordinate alone is an error.
  const Case cases[] = {
      {"press", {"<Keyboard>/space"}, ""},
      {"press", {"<Gamepad>/leftStick/x", "0.7"}, ""},
      {"set", {"<Mouse>/position", "10", "20"}, ""},
      {"touch", {"3", "began", "10", "20"}, ""},
      {"touch", {"3", "ended"}, ""},
      {"tilt", {"0.1"}, ""},
      {"connect", {"dualshock", "pad one"}, ""},
      {"press", {}, "press takes a control path"},
      {"press", {"<Keyboard>/space", "lots"}, "\"lots\" is not a number"},
      {"press", {"<Keyboard>/space", "nan"}, "\"nan\" is not a number"},
      {"press", {"Keyboard/space"}, "must start with <Layout>"},
      {"press", {"<Keyboard>"}, "names a device but no control"},
      {"release", {"<Keyboard>/space", "1"}, "release takes a control path"},
      {"set", {"<Gamepad>/leftStick/x"}, "set takes a control path and one to three values"},
      {"touch", {"one", "began"}, "touch id \"one\""},
      {"touch", {"1", "tapped"}, "touch phase \"tapped\""},
      {"touch", {"1", "began", "5"}, "touch takes an id"},
      {"connect", {"Joystick"}, "gamepad type \"Joystick\""},
      {"jump", {}, "unknown input command \"jump\""},
  };
  for (const Case& c : cases) {
    // Called on the class with no input system made, so a good result says nothing about whether a
    // matching device is connected. `RunCommand` reports that.
    const std::string error = InputSystem::CheckCommand(c.verb, c.args);
    // Good lines need their own branch: searching for an empty string succeeds in any text, so the
    // check below would let any error pass.
    if (c.reason[0] == '\0') {
      EXPECT_EQ(error, "") << c.verb;
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.verb << ": " << error;
    }
  }
}

// The base class is built first, so the default devices exist before `controls` is made, and
// `controls` is destroyed before the input system. The constructor's `Step` gives the enabled
// actions one update before a test sends commands.
class DriverTest : public InputTest {
 protected:
  DriverTest() {
    controls.Enable();
    Step();
  }
  Controls controls;
  Controls::TreatfallActions tf() { return controls.Treatfall(); }
};

TEST_F(DriverTest, CommandsDriveTheGamesActions) {
  Drive("press", {"<Keyboard>/space"});
  Step();
  EXPECT_TRUE(tf().Jump()->IsPressed());
  Drive("release", {"<Keyboard>/space"});
  Step();
  EXPECT_FALSE(tf().Jump()->IsPressed());

  // The default devices include no gamepad, so this line, which passes `CheckCommand`, fails when
  // it is run. It works once `connect` has added a pad.
  EXPECT_NE(input.RunCommand("press", {"<Gamepad>/leftStick/x", "0.7"}).find("no connected device"),
            std::string::npos);
  Drive("connect", {"XInput"});
  Drive("press", {"<Gamepad>/leftStick/x", "0.7"});
  Step();
  EXPECT_FLOAT_EQ(tf().MoveHorizontal()->ReadValue<float>(), 0.7f);
  EXPECT_NE(input.RunCommand("press", {"<Gamepad>/leftStick/x", "1.5"}).find("outside -1..1"),
            std::string::npos);
  EXPECT_NE(input.RunCommand("set", {"<Gamepad>/leftStick", "1"}).find("takes 2 values, not 1"),
            std::string::npos);
  Drive("set", {"<Gamepad>/leftStick", "-0.25", "0"});
  Step();
  EXPECT_FLOAT_EQ(tf().MoveHorizontal()->ReadValue<float>(), -0.25f);

  Drive("press", {"<XInputController>/start"});
  Step();
  EXPECT_TRUE(tf().PauseGame()->WasPressedThisFrame());
  // `start` is still held and the stick still at -0.25 when the pad goes, so both checks below
  // show that unplugging returns its controls to rest.
  Drive("disconnect", {"XInputController"});
  Step();
  EXPECT_FALSE(tf().PauseGame()->IsPressed()) << "unplugging releases";
  EXPECT_EQ(tf().MoveHorizontal()->ReadValue<float>(), 0.0f);
  EXPECT_NE(input.RunCommand("disconnect", {"XInputController"}).find("no connected device"),
            std::string::npos);

  Drive("press", {"*/{Back}"});
  Step();
  EXPECT_TRUE(tf().PauseGame()->IsPressed());
  // No `Step` follows directly. The release is taken in by the update after the touch press below.
  Drive("release", {"*/{Back}"});

  Drive("press", {"<Touchscreen>/press"});
  Step();
  EXPECT_TRUE(tf().Jump()->IsPressed());
  // This is an ASSERT because the next line indexes the first touch, which must exist.
  ASSERT_EQ(touchscreen().Touches().size(), 1u);
  EXPECT_EQ(touchscreen().Touches()[0].position, (Vec2{540, 960})) << "the centre of the screen";
  // Finger 5 is not yet in `Touches()`, so the release has to lift it as well as the finger that
  // `press` put down. If it were missed, Jump would still be pressed after the update.
  Drive("touch", {"5", "began", "100", "200"});  // still queued when the release comes
  Drive("release", {"<Touchscreen>/press"});
  Step();
  EXPECT_FALSE(tf().Jump()->IsPressed()) << "every finger lifted";

  Drive("set", {"<Accelerometer>/acceleration", "0", "0.3", "-1"});
  Step();
  EXPECT_EQ(accelerometer().acceleration(), (Vec3{0.0f, 0.3f, -1.0f}));
}

}  // namespace
}  // namespace sparkbot::test
