// The control methods' values, the choice of method and layout, the controls' size and opacity,
// and the buttons that jump and wipe.
#include <gtest/gtest.h>

#include "platform/core/Template.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "player/ApplyControlsSizeAndOpacity.h"
#include "player/ControlsHandler.h"
#include "player/ControlsManager.h"
#include "player/ControlsSelector.h"
#include "player/DpadInput.h"
#include "player/GetPlayer.h"
#include "player/JoystickInput.h"
#include "player/SetControlsMethod.h"
#include "player/TiltInput.h"
#include "tests/player/PlayerFixture.h"

#include "objects/WipeManager.h"

namespace sparkbot::test {
namespace {

// The value a control handed the robot, read back from the velocity it set.
float HandedValue(const PlayerTest& t, const MovementScript& m) {
  // Dividing out the script's speed and the run's game speed leaves the plain value from -1 to 1,
  // so the cases hold whatever those two are set to. Both must be non-zero, and the robot's body
  // must exist before this is called.
  return t.body->Velocity().x / (m.speed * t.manager->gameSpeed);
}

// Left counts as -1 and right as 1. Holding both gives 0, the same as holding neither, so the
// later press does not win.
struct DpadCase {
  bool left, right;
  float value;
};

class DpadTest : public PlayerTest, public ::testing::WithParamInterface<DpadCase> {};

TEST_P(DpadTest, HeldButtonsGiveTheDirection) {
  MovementScript* m = MakeRobot();
  auto* dpad = engine.CreateObject("Dpad")->AddComponent<DpadInput>();
  // Both presses land before the single frame, so that frame sees the finished combination and not
  // one button after the other.
  if (GetParam().left) dpad->LeftDown();
  if (GetParam().right) dpad->RightDown();
  Frame();
  EXPECT_FLOAT_EQ(HandedValue(*this, *m), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DpadTest,
                         ::testing::Values(DpadCase{false, false, 0.0f}, DpadCase{true, false, -1.0f},
                                           DpadCase{false, true, 1.0f}, DpadCase{true, true, 0.0f}));

TEST_F(PlayerTest, DpadReleaseStopsTheRobot) {
  MovementScript* m = MakeRobot();
  auto* dpad = engine.CreateObject("Dpad")->AddComponent<DpadInput>();
  dpad->RightDown();
  Frame();
  // The frame before this release lets the robot pick up speed to the right, so the zero read
  // afterwards comes from the release and not from a body that never moved.
  dpad->RightUp();
  Frame();
  EXPECT_FLOAT_EQ(HandedValue(*this, *m), 0.0f);
}

TEST(JoystickValue, HalfTheTravelIsFullSpeed) {
  // The offset is doubled and then held to the range -1 to 1: 0.25 gives 0.5, 0.5 gives exactly 1,
  // and -0.8 would give -1.6 but stops at -1.
  for (auto [h, v] : {std::pair{0.25f, 0.5f}, std::pair{-0.25f, -0.5f}, std::pair{0.5f, 1.0f},
                      std::pair{-0.8f, -1.0f}, std::pair{0.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(JoystickInput::ValueOf(h), v) << h;
  }
}

// The expected value is the reading less the calibration, times the sensitivity, held to -1 to 1.
// It is 0 when the difference lies inside the deadzone on either side.
struct TiltCase {
  const char* label;
  bool calibrated;
  float deadzone;
  float reading;
  float value;
};

class TiltTest : public PlayerTest, public ::testing::WithParamInterface<TiltCase> {};

// Sensitivity 3 (the default), calibrated at 0.2 where the case says so.
TEST_P(TiltTest, ReadingAgainstTheCalibrationTimesTheSensitivity) {
  // The preferences have to be written before the TiltInput is added, because it takes its
  // settings when it becomes active and not on each frame.
  if (GetParam().calibrated) prefs->WriteFloat("CalibratedTilt", 0.2f);
  prefs->WriteFloat("tiltDeadzone", GetParam().deadzone);
  MovementScript* m = MakeRobot();
  auto* tilt = engine.CreateObject("Tilt")->AddComponent<TiltInput>();
  EXPECT_FLOAT_EQ(tilt->sensitivity, 3.0f);
  // Only x differs between the cases. Unlike the settings, the reading is picked up on the next
  // frame, so it can be set after the component exists.
  input->First<platform::Accelerometer>()->SetAcceleration({GetParam().reading, 0.0f, -1.0f});
  Frame();
  EXPECT_NEAR(HandedValue(*this, *m), GetParam().value, 1e-5f);
}

// With calibration 0.2 and sensitivity 3, a reading of 0.3 gives 0.1 * 3 = 0.3, and 0.6 gives 1.2,
// cut to 1. With deadzone 0.15, a reading of 0.4 is 0.2 away, so it passes and gives 0.2 * 3 =
// 0.6. The deadzone is a threshold and is not subtracted, which would have given 0.15.
INSTANTIATE_TEST_SUITE_P(Readings, TiltTest,
                         ::testing::Values(TiltCase{"aLittleAbove", true, 0.0f, 0.3f, 0.3f},
                                           TiltCase{"farAbove", true, 0.0f, 0.6f, 1.0f},
                                           TiltCase{"farBelow", true, 0.0f, -0.2f, -1.0f},
                                           TiltCase{"atCalibration", true, 0.0f, 0.2f, 0.0f},
                                           TiltCase{"flatWithoutCalibration", false, 0.0f, 0.0f, 0.0f},
                                           TiltCase{"withinDeadzone", true, 0.15f, 0.3f, 0.0f},
                                           TiltCase{"withinDeadzoneBelow", true, 0.15f, 0.1f, 0.0f},
                                           TiltCase{"beyondDeadzone", true, 0.15f, 0.4f, 0.6f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayerTest, TiltSettingsAreReadAgainAtEachActivation) {
  MovementScript* m = MakeRobot();
  platform::GameObject* o = engine.CreateObject("Tilt");
  o->AddComponent<TiltInput>();
  input->First<platform::Accelerometer>()->SetAcceleration({0.1f, 0.0f, -1.0f});
  // This is stored while the TiltInput is already active, so the next frame still uses 3: 0.1 * 3
  // = 0.3. No calibration is stored here, and the reading counts from zero.
  prefs->WriteFloat("tiltSensitivity", 5.0f);
  Frame();
  EXPECT_NEAR(HandedValue(*this, *m), 0.3f, 1e-5f);  // still the sensitivity read at activation
  // Switching the object off and on is what makes the new sensitivity count: 0.1 * 5 = 0.5.
  o->SetActive(false);
  o->SetActive(true);
  Frame();
  EXPECT_NEAR(HandedValue(*this, *m), 0.5f, 1e-5f);
}

// The flags in active follow the order Tilt, Joystick, Dpad, which is also the order of the stored
// numbers 0, 1 and 2. The marker for nothing stored is -100 because -1 is itself one of the bad
// values under test.
struct MethodCase {
  const char* label;
  int stored;  // -100: nothing stored
  std::vector<bool> active;
};

class ControlsManagerTest : public PlayerTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(ControlsManagerTest, OnlyTheStoredMethodIsActive) {
  if (GetParam().stored != -100) prefs->WriteInt("controlMethod", GetParam().stored);
  auto* manager = engine.CreateObject("ControlsManager")->AddComponent<ControlsManager>();
  std::vector<platform::GameObject*> methods;
  for (const char* name : {"Tilt", "Joystick", "Dpad"}) {
    methods.push_back(engine.CreateObject(name));
    // The position in controlMethods is the method's number, so the order of the names in the loop
    // matters. The list is filled after the component is added, and the frame below comes only
    // once it is complete.
    manager->controlMethods.emplace_back(methods.back());
  }
  Frame();
  std::vector<bool> active;
  for (auto* o : methods) active.push_back(o->ActiveSelf());
  EXPECT_EQ(active, GetParam().active);
  // Nothing stored and a bad number both end on tilt, but only the bad number is logged. Comparing
  // for equality below also catches a warning given for a good value.
  bool outOfRange = GetParam().stored != -100 && (GetParam().stored < 0 || GetParam().stored > 2);
  EXPECT_EQ(Logged("is not 0, 1 or 2; using 0 (tilt)"), outOfRange);
}

INSTANTIATE_TEST_SUITE_P(Stored, ControlsManagerTest,
                         ::testing::Values(MethodCase{"none", -100, {true, false, false}},
                                           MethodCase{"joystick", 1, {false, true, false}},
                                           MethodCase{"dpad", 2, {false, false, true}},
                                           MethodCase{"tooHigh", 3, {true, false, false}},
                                           MethodCase{"negative", -1, {true, false, false}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayerTest, SelectorShowsTheStoredMethodAndStoresAPick) {
  prefs->WriteInt("controlMethod", 2);
  platform::GameObject* page = engine.CreateObject("ControlPage");
  // The page stays hidden until the dropdown, the button and the subscription are in place, so
  // that the selector finds them all set when the page is shown.
  page->SetActive(false);
  auto* dropdown = engine.CreateObject("Dropdown", page)->AddComponent<platform::Dropdown>();
  dropdown->AddOptions({"Tilt", "Joystick", "Buttons"});
  auto* configure = engine.CreateObject("Configure", page)->AddComponent<platform::Button>();
  auto* selector = page->AddComponent<ControlsSelector>();
  selector->controlsDropdown = dropdown;
  selector->configureButton = configure;
  dropdown->onValueChanged.Subscribe<&ControlsSelector::SelectControlMethod>(selector);
  page->SetActive(true);
  EXPECT_EQ(selector->index, 2);
  EXPECT_EQ(dropdown->Value(), 2);
  // The configure button goes with the method: hidden for the stored 2, and shown again below once
  // 0 is picked.
  EXPECT_FALSE(configure->gameObject->ActiveSelf());

  // The pick reaches the selector only through the onValueChanged subscription above, so this
  // checks the wiring as well as the storing.
  dropdown->PickOption(0);
  // The fallback of -1 differs from the picked 0, so a missing entry cannot pass for a stored one.
  EXPECT_EQ(prefs->ReadInt("controlMethod", -1), 0);
  EXPECT_EQ(selector->index, 0);
  EXPECT_TRUE(configure->gameObject->ActiveSelf());
}

// Below zero marks a setting as absent because 0 is a real opacity that has to be stored and
// respected.
struct LookCase {
  const char* label;
  float opacity, size;  // below 0: nothing stored
  float alpha, scale;
};

class SizeAndOpacityTest : public PlayerTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(SizeAndOpacityTest, ListedGraphicsAndBothButtonGroups) {
  if (GetParam().opacity >= 0) prefs->WriteFloat("UIOpacity", GetParam().opacity);
  if (GetParam().size >= 0) prefs->WriteFloat("UISize", GetParam().size);
  platform::GameObject* controls = engine.CreateObject("Controls");
  // The object is inactive while its lists and groups are filled in, and the settings are applied
  // when it is switched on.
  controls->SetActive(false);
  auto* left = engine.CreateObject("Left", controls);
  auto* right = engine.CreateObject("Right", controls);
  auto* image = left->AddComponent<platform::Image>();
  auto* label = right->AddComponent<platform::Text>();
  // This image sits under the same parent but in neither list. It has to stay white, which shows
  // that the lists decide what fades and not the hierarchy.
  auto* unlisted = engine.CreateObject("Pause", controls)->AddComponent<platform::Image>();
  auto* apply = controls->AddComponent<ApplyControlsSizeAndOpacity>();
  apply->uiElementsToChangeOpacityOf = {image};
  apply->textElementsToChangeOpacityOf = {label};
  apply->Lbuttons = left;
  apply->Rbuttons = right;
  controls->SetActive(true);
  const platform::Color tint{1.0f, 1.0f, 1.0f, GetParam().alpha};
  EXPECT_EQ(image->color, tint);
  EXPECT_EQ(label->color, tint);
  EXPECT_EQ(unlisted->color, platform::Color::White());
  EXPECT_EQ(left->transform.localScale, (platform::Vec2{GetParam().scale, GetParam().scale}));
  EXPECT_EQ(right->transform.localScale, (platform::Vec2{GetParam().scale, GetParam().scale}));
}

// With nothing stored the look is half opaque at full size. The second case stores opacity 0,
// which must give alpha 0 and not fall back to 0.5.
INSTANTIATE_TEST_SUITE_P(Settings, SizeAndOpacityTest,
                         ::testing::Values(LookCase{"defaults", -1, -1, 0.5f, 1.0f},
                                           LookCase{"transparentAndHalf", 0.0f, 0.5f, 0.0f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.label); });

class LayoutTest : public PlayerTest {
 protected:
  // Hands back the handler on a holder that is still inactive, so the caller decides when the
  // layout is made. Each template names its object after itself, so the child's name tells which
  // layout was chosen.
  ControlsHandler* MakeHandler(platform::GameObject*& holder) {
    holder = engine.CreateObject("Holder");
    holder->SetActive(false);
    auto* handler = holder->AddComponent<ControlsHandler>();
    for (const char* name : {"LayoutOne", "LayoutTwo"}) {
      // The factory runs later, when the holder is shown, so it captures its own copy of the name
      // and not the loop variable.
      std::string n = name;
      handler->controls.emplace_back(n, [n](platform::Engine& e) { return e.CreateObject(n); });
    }
    return handler;
  }
};

TEST_F(LayoutTest, StoredLayoutIsMadeWhileShownAndGoesWhenHidden) {
  // Stored layouts count from 1, so 2 picks the second entry. Both 0 and 3 fall outside the two
  // entries and end on the first one, with a message in the log.
  for (auto [stored, expected, logs] : {std::tuple{2, "LayoutTwo", false}, std::tuple{1, "LayoutOne", false},
                                        std::tuple{3, "LayoutOne", true}, std::tuple{0, "LayoutOne", true}}) {
    // All four cases share one log, so an earlier message would otherwise count for the case that
    // follows.
    log->Clear();
    prefs->WriteInt("controls", stored);
    platform::GameObject* holder = nullptr;
    ControlsHandler* handler = MakeHandler(holder);
    holder->SetActive(true);
    ASSERT_EQ(holder->Children().size(), 1u) << stored;
    EXPECT_EQ(holder->Children()[0]->name, expected) << stored;
    EXPECT_EQ(Logged("names no layout"), logs) << stored;
    holder->SetActive(false);
    // The layout is looked for only after a frame, which gives its removal time to take effect.
    // The handler's reference to it must then read as empty.
    Frame();
    EXPECT_TRUE(holder->Children().empty()) << stored;
    EXPECT_FALSE(handler->control) << stored;
  }
}

TEST_F(PlayerTest, LayoutChoiceHighlightsTheStoredOneAndLeavesOthersAlone) {
  platform::GameObject* page = engine.CreateObject("Page");
  auto* bg1 = engine.CreateObject("Bg1", page);
  auto* bg2 = engine.CreateObject("Bg2", page);
  auto* set = page->AddComponent<SetControlsMethod>();
  set->buttonBg1 = bg1;
  set->buttonBg2 = bg2;
  set->ChangeControls(2);
  EXPECT_EQ(prefs->ReadInt("controls", 0), 2);
  EXPECT_FALSE(bg1->ActiveSelf());
  EXPECT_TRUE(bg2->ActiveSelf());
  // There is no third background, so this call must leave the highlight where the choice of 2 put
  // it.
  set->ChangeControls(3);
  EXPECT_FALSE(bg1->ActiveSelf());
  EXPECT_TRUE(bg2->ActiveSelf());
  set->ChangeControls(1);
  EXPECT_TRUE(bg1->ActiveSelf());
  EXPECT_FALSE(bg2->ActiveSelf());
}

TEST_F(PlayerTest, JumpButtonJumpsAndHoldHandlersMoveNothing) {
  MakeRobot();
  auto* get = engine.CreateObject("Buttons")->AddComponent<GetPlayer>();
  Frame();
  get->SetHoldingRight(true);
  // GetPlayer only keeps the direction and the held flags. The velocity check after the next frame
  // shows that they do not drive the robot.
  get->SetMovementDir(1.0f);
  Frame();
  EXPECT_EQ(body->Velocity().x, 0.0f);
  get->Jump();
  EXPECT_EQ(manager->jumps, 1);
  // Both held (or neither) is no direction.
  get->SetHoldingLeft(true);
  // The direction is worked out again on the frame. Right is still held from above, so adding left
  // cancels it and replaces the 1 set earlier.
  Frame();
  EXPECT_EQ(get->MovementDir(), 0.0f);
}

TEST_F(PlayerTest, WipeButtonSpendsAWipe) {
  MakeRobot();
  robot->AddComponent<Scripts::FallingObjects::WipeManager>();
  auto* get = engine.CreateObject("Buttons")->AddComponent<GetPlayer>();
  Frame();
  get->Wipe();
  // One wipe is spent from the three a run starts with. The WipeManager is added to the robot
  // before the button is used.
  EXPECT_EQ(manager->wipes, 2);
}

}  // namespace
}  // namespace sparkbot::test
