// Actions over a small asset of their own: phases, composites, driver choice, initial-state
// check, enabling, masks, device lists and hot-plug.
#include <gtest/gtest.h>

#include <memory>

#include "tests/input/InputFixture.h"

namespace sparkbot::test {
namespace {

using namespace platform;

// Order matters in this asset: the lookup tests expect binding indexes counted within an action.
// Steer has the stick at 0, the composite at 1, its negative part at 2 and its positive part at 3.
// Steer asks for the initial-state check and Thrust does not, so the two can be compared. The Keys
// scheme leaves out its binding group to exercise the default, and Phone is a group without a
// scheme.
constexpr std::string_view kAsset = R"json({
  "name": "Test",
  "maps": [
    { "name": "Ship",
      "actions": [
        { "name": "Fire", "kind": "button", "control": "button" },
        { "name": "Steer", "kind": "value", "control": "axis", "initialStateCheck": true },
        { "name": "Thrust", "kind": "value", "control": "axis" }
      ],
      "bindings": [
        { "action": "Fire", "path": "<Keyboard>/space", "groups": "Keys" },
        { "action": "Fire", "path": "<Gamepad>/rightTrigger", "groups": "Pad" },
        { "action": "Steer", "path": "<Gamepad>/leftStick/x", "groups": "Pad" },
        { "action": "Steer", "composite": "1DAxis", "name": "AD", "parts": [
          { "name": "negative", "path": "<Keyboard>/a", "groups": "Keys" },
          { "name": "positive", "path": "<Keyboard>/d", "groups": "Keys" } ] },
        { "action": "Thrust", "path": "<Keyboard>/w", "groups": "Keys" }
      ] },
    { "name": "Menu",
      "actions": [ { "name": "Back", "kind": "button", "control": "button" } ],
      "bindings": [ { "action": "Back", "path": "<Keyboard>/escape", "groups": "Keys" },
                    { "action": "Back", "path": "*/{Back}", "groups": "Phone" } ] }
  ],
  "controlSchemes": [ { "name": "Keys", "devices": [ { "path": "<Keyboard>" } ] },
                      { "name": "Pad", "bindingGroup": "Pad", "devices": [ { "path": "<Gamepad>" } ] } ]
})json";

class ActionTest : public InputTest {
 protected:
  // The base fixture has already built the input system with its default devices when this runs.
  // Passing true makes a failed lookup throw, so a misspelled action name fails here and not later
  // through a null pointer.
  ActionTest() : asset(InputActionAsset::FromJson(kAsset)) {
    fire = asset->FindAction("Fire", true);
    steer = asset->FindAction("Steer", true);
    back = asset->FindAction("Menu/Back", true);
    fireLog.Attach(fire);
    steerLog.Attach(steer);
  }

  std::unique_ptr<InputActionAsset> asset;
  // These three point into the asset, which owns the actions, so they are usable only as long as
  // it lives.
  InputAction* fire;
  InputAction* steer;
  InputAction* back;
  // Attach stores the log's own address in the action's handlers, so a log has to stay where it is
  // once attached.
  PhaseLog fireLog;
  PhaseLog steerLog;
};

TEST_F(ActionTest, DigitalButtonStartsAndPerformsInOneStepAndCancelsOnRelease) {
  asset->Enable();
  Step();
  keyboard().Press("space");
  EXPECT_EQ(fire->phase(), InputActionPhase::Waiting) << "changes wait for the input step";
  Step();
  // A key jumps from 0 to 1, passing the start and the press point in one step, hence two entries.
  // Take also empties the log, so the next expectation sees only what came after.
  EXPECT_EQ(fireLog.Take(), (Log{"started 1", "performed 1"}));
  EXPECT_EQ(fire->phase(), InputActionPhase::Performed);
  EXPECT_TRUE(fire->IsPressed());
  EXPECT_TRUE(fire->WasPressedThisFrame());

  Step();
  EXPECT_FALSE(fire->WasPressedThisFrame()) << "only in the step of the press";
  EXPECT_TRUE(fire->IsPressed());
  EXPECT_EQ(fireLog.Take(), Log{});

  keyboard().Release("space");
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"canceled 0"}));
  EXPECT_EQ(fire->phase(), InputActionPhase::Waiting);
  EXPECT_FALSE(fire->IsPressed());
  EXPECT_TRUE(fire->WasReleasedThisFrame());
}

TEST_F(ActionTest, AnalogTriggerFollowsPressAndReleasePoints) {
  Gamepad* pad = input.AddGamepad(GamepadType::Other);
  asset->Enable();
  struct Case {
    float trigger;
    Log expected;
  };
  // The rows are one sequence, not separate cases: each starts from the state the row before left.
  // That is why 0.3 starts the action in the first row, cancels it in the fourth, and 0.2 after
  // that does nothing until the trigger has been at 0.
  const Case cases[] = {
      {0.3f, {"started 0.3"}},    // actuated, below the press point
      {0.6f, {"performed 0.6"}},  // crossed 0.5
      {0.4f, {}},                 // still above the release point 0.375
      {0.3f, {"canceled 0"}},     // released
      {0.2f, {}},                 // a released button re-arms only at 0
      {0.0f, {}},
      {0.6f, {"started 0.6", "performed 0.6"}},
      {0.0f, {"canceled 0"}},
  };
  for (const Case& c : cases) {
    // The first value is set before any step has run since Enable, and it still counts as a change
    // in that step.
    pad->Set("rightTrigger", c.trigger);
    Step();
    EXPECT_EQ(fireLog.Take(), c.expected) << "trigger at " << c.trigger;
  }
}

TEST_F(ActionTest, ValueActionPerformsOnEveryChangeAndCancelsAtZero) {
  Gamepad* pad = input.AddGamepad(GamepadType::XInput);
  asset->Enable();
  Step();
  pad->Set("leftStick/x", 0.5f);
  Step();
  EXPECT_EQ(steerLog.Take(), (Log{"started 0.5", "performed 0.5"}));
  // The stick goes from 0.5 to -0.25 between two steps. No step sees 0 in between, so the action
  // stays in progress and performs again without a cancel.
  pad->Set("leftStick/x", -0.25f);
  Step();
  EXPECT_EQ(steerLog.Take(), (Log{"performed -0.25"}));
  EXPECT_FLOAT_EQ(steer->ReadValue<float>(), -0.25f);
  pad->Set("leftStick/y", 1.0f);  // not bound: no step of the action
  // Writing the value the control already has is no change, so the action does not perform a
  // second time.
  pad->Set("leftStick/x", -0.25f);
  Step();
  EXPECT_EQ(steerLog.Take(), Log{});
  pad->Set("leftStick/x", 0.0f);
  Step();
  EXPECT_EQ(steerLog.Take(), (Log{"canceled 0"}));
  EXPECT_EQ(steer->phase(), InputActionPhase::Waiting);
}

TEST_F(ActionTest, OneDimensionalCompositeSubtractsNegativeFromPositive) {
  asset->Enable();
  Step();
  struct Case {
    bool a, d;
    float value;
  };
  // The value is positive minus negative: A alone gives 0 - 1 = -1, D alone 1 - 0 = 1, both 1 - 1
  // = 0.
  const Case cases[] = {{true, false, -1.0f}, {false, true, 1.0f}, {true, true, 0.0f}, {false, false, 0.0f}};
  for (const Case& c : cases) {
    // Both keys are let go and a step is run first, so that a key held in the previous row does
    // not leak into this one.
    keyboard().Release("a");
    keyboard().Release("d");
    Step();
    if (c.a) keyboard().Press("a");
    if (c.d) keyboard().Press("d");
    Step();
    EXPECT_FLOAT_EQ(steer->ReadValue<float>(), c.value) << "A " << c.a << " D " << c.d;
    // With both keys down the action is not in progress although two of its controls are held,
    // because the composite's result of 0 is what counts.
    EXPECT_EQ(steer->inProgress(), c.value != 0.0f);
  }
}

TEST_F(ActionTest, HoldingBothKeysCancelsAndLettingOneGoResumes) {
  asset->Enable();
  Step();
  keyboard().Press("a");
  Step();
  keyboard().Press("d");
  Step();
  keyboard().Release("a");
  Step();
  // The log is read once at the end to check the order across the three steps: -1 for A, 0 for
  // both, 1 for D alone. Reaching 0 is reported as a cancel, not as a performed 0.
  EXPECT_EQ(steerLog.Take(), (Log{"started -1", "performed -1", "canceled 0", "started 1", "performed 1"}));
}

TEST_F(ActionTest, TheMostActuatedControlDrivesAndKeyboardAndGamepadShare) {
  Gamepad* pad = input.AddGamepad(GamepadType::DualShock);
  asset->Enable();
  Step();
  pad->Set("leftStick/x", 0.3f);
  Step();
  keyboard().Press("d");
  Step();
  EXPECT_FLOAT_EQ(steer->ReadValue<float>(), 1.0f);
  // For a composite the active control is the key that drives it, here the positive part. The
  // key's 1 outweighs the stick's 0.3.
  EXPECT_EQ(steer->activeControl(), keyboard().key("d"));
  // The stick is not touched again: its held 0.3 has to be picked up from its current state once
  // the stronger control is gone.
  keyboard().Release("d");
  Step();
  EXPECT_FLOAT_EQ(steer->ReadValue<float>(), 0.3f) << "the stick takes over";

  // Two buttons on one action: letting one go while the other is held is no release.
  keyboard().Press("space");
  // Both controls go down in the same step, yet the action starts and performs just once.
  pad->Set("rightTrigger", 1.0f);
  Step();
  keyboard().Release("space");
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"started 1", "performed 1"}));
  pad->Set("rightTrigger", 0.0f);
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"canceled 0"}));
}

TEST_F(ActionTest, InitialStateCheckPicksUpAHeldControlOnlyForActionsThatAskForIt) {
  keyboard().Press("d");
  keyboard().Press("space");
  keyboard().Press("w");
  // This step uses up the three presses while nothing is enabled, so later the keys are merely
  // held and no change is pending. Without it the test could not tell an initial-state check from
  // an ordinary press.
  Step();
  auto thrust = asset->FindAction("Thrust", true);
  PhaseLog thrustLog;
  thrustLog.Attach(thrust);

  asset->Enable();
  EXPECT_EQ(steerLog.Take(), Log{}) << "reported in the next input step, not inside Enable";
  Step();
  EXPECT_EQ(steerLog.Take(), (Log{"started 1", "performed 1"}));
  EXPECT_EQ(fireLog.Take(), Log{});
  EXPECT_EQ(thrustLog.Take(), Log{}) << "a value action without the check waits for a change";

  keyboard().Release("space");
  Step();
  EXPECT_EQ(fireLog.Take(), Log{}) << "the release of a press it never saw";
  // Once the key has been released, the next press is a fresh change and is reported as usual.
  keyboard().Press("space");
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"started 1", "performed 1"}));
}

TEST_F(ActionTest, DisablingCancelsWhatIsInProgressAndSilencesTheAction) {
  asset->Enable();
  Step();
  keyboard().Press("space");
  Step();
  // Drops the entries of the press, so that the next Take shows only what Disable itself reports.
  fireLog.Take();
  fire->Disable();
  EXPECT_EQ(fireLog.Take(), (Log{"canceled 0"})) << "at once, from Disable";
  EXPECT_EQ(fire->phase(), InputActionPhase::Disabled);
  // A release and a new press would start an enabled action again, so an empty log shows that the
  // disabled one is not listening.
  keyboard().Release("space");
  keyboard().Press("space");
  Step();
  EXPECT_EQ(fireLog.Take(), Log{});
  EXPECT_TRUE(steer->enabled()) << "per action";

  asset->FindActionMap("Ship")->Disable();
  EXPECT_FALSE(asset->FindActionMap("Ship")->enabled());
  EXPECT_TRUE(asset->FindActionMap("Menu")->enabled()) << "per map";
  systemKeys().Press("back");
  Step();
  EXPECT_TRUE(back->IsPressed());

  asset->Disable();
  EXPECT_FALSE(asset->enabled());
  EXPECT_EQ(input.EnabledActionCount(), 0u);
}

TEST_F(ActionTest, AHandlerMayDisableOrDestroyItsOwnAction) {
  asset->Enable();
  Step();
  // The log was attached first, so it writes its start entry before this handler runs. Disable
  // then cancels from inside the callback, and the performed phase that would have followed in the
  // same step is dropped.
  fire->started.Subscribe([&](CallbackContext&) { fire->Disable(); });
  keyboard().Press("space");
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"started 1", "canceled 0"})) << "no performed after the disable";

  // Retiring is how a wrapper disposes of its asset from inside one of its handlers.
  back->started.Subscribe([&](CallbackContext&) {
    asset->Shutdown();
    // Ownership passes to the input system here, so the rest of the test asks only that system and
    // leaves asset, fire, steer and back alone.
    input.Retire(std::move(asset));
  });
  keyboard().Press("escape");
  keyboard().Press("d");  // later in the same step, for actions of the destroyed asset
  Step();                 // AddressSanitizer watches for a use after free here
  EXPECT_EQ(input.EnabledActionCount(), 0u);
}

TEST_F(ActionTest, BindingMaskAndDeviceListRestrictWhatIsLive) {
  Gamepad* first = input.AddGamepad(GamepadType::XInput, "first");
  Gamepad* second = input.AddGamepad(GamepadType::XInput, "second");
  asset->Enable();
  asset->SetBindingMask(InputBinding::MaskByGroup("Pad"));
  Step();
  keyboard().Press("space");
  Step();
  EXPECT_FALSE(fire->IsPressed()) << "the keyboard's binding is in another group";
  // The key is let go so that it cannot keep Fire pressed when the mask switches to the keyboard's
  // group below.
  keyboard().Release("space");
  first->Set("rightTrigger", 1.0f);
  Step();
  EXPECT_TRUE(fire->IsPressed());

  // Masking away the driving control cancels at the next step.
  asset->SetBindingMask(InputBinding::MaskByGroup("Keys"));
  // The trigger is still held at this point. Clearing the log before the step leaves only the
  // cancel that the new mask causes.
  fireLog.Take();
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"canceled 0"}));

  // Lifting the mask makes the device list the only restriction left. Otherwise the Keys mask
  // would shut out the second gamepad as well.
  asset->SetBindingMask(std::nullopt);
  first->Set("rightTrigger", 0.0f);
  asset->SetDevices(std::vector<InputDevice*>{second});
  Step();
  // Two sources outside the list are moved, the other gamepad and the keyboard, and neither may
  // change the value from 0.
  first->Set("leftStick/x", 1.0f);
  keyboard().Press("d");
  Step();
  EXPECT_EQ(steer->ReadValue<float>(), 0.0f) << "only the second gamepad may drive";
  second->Set("leftStick/x", -0.5f);
  Step();
  EXPECT_FLOAT_EQ(steer->ReadValue<float>(), -0.5f);

  // A map's own mask narrows further.
  asset->SetDevices(std::nullopt);
  // The asset has no mask or device list any more, so it is this map's mask alone that drops the
  // escape binding and keeps only the Phone one.
  asset->FindActionMap("Menu")->SetBindingMask(InputBinding::MaskByGroup("Phone"));
  keyboard().Press("escape");
  Step();
  EXPECT_FALSE(back->IsPressed());
}

TEST_F(ActionTest, HotPluggedGamepadJoinsAndAnUnpluggedOneReleasesItsControls) {
  asset->Enable();
  Step();
  Gamepad* pad = input.AddGamepad(GamepadType::DualShock);
  pad->Set("rightTrigger", 1.0f);
  pad->Set("leftStick/x", 0.8f);
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"started 1", "performed 1"}));
  EXPECT_FLOAT_EQ(steer->ReadValue<float>(), 0.8f);

  input.RemoveDevice(pad);
  EXPECT_EQ(input.devices().size(), 6u) << "leaves at the next step";
  Step();
  EXPECT_EQ(fireLog.Take(), (Log{"canceled 0"}));
  // Only the last entry is compared, because the log still holds the start and perform from when
  // the stick was moved.
  EXPECT_EQ(steerLog.Take().back(), "canceled 0");
  EXPECT_EQ(input.devices().size(), 5u);
  EXPECT_FALSE(pad->added());
  // The action's control list has to be resolved again after the removal, or it would still name
  // controls of the device that left.
  for (InputControl* c : fire->controls()) EXPECT_NE(c->device(), pad);

  pad->Set("rightTrigger", 1.0f);  // a script that kept the pointer may still poke it
  Step();
  EXPECT_EQ(fireLog.Take(), Log{});
}

TEST_F(ActionTest, SchemesAndBindingLookups) {
  ASSERT_EQ(asset->controlSchemes().size(), 2u);
  EXPECT_EQ(asset->controlSchemes()[0].bindingGroup, "Keys") << "defaults to the scheme's name";
  EXPECT_EQ(asset->FindControlSchemeIndex("Pad"), 1);
  EXPECT_EQ(asset->FindControlSchemeIndex("Phone"), -1);
  const InputControlScheme& pad = asset->controlSchemes()[1];
  EXPECT_FALSE(pad.SupportsDevices(input.devices()));
  input.AddGamepad(GamepadType::Other);
  EXPECT_TRUE(pad.SupportsDevices(input.devices()));

  InputAction* found = nullptr;
  InputBinding byGroup = InputBinding::MaskByGroup("Pad");
  EXPECT_EQ(asset->FindBinding(byGroup, found), 1);
  // Steer has a binding in this group too. The first match wins, and Fire comes earlier in the
  // map.
  EXPECT_EQ(found, fire);
  InputBinding byPath;
  // The spelling differs from the asset's `<Keyboard>/d` only in case, which the path comparison
  // ignores.
  byPath.path = "<keyboard>/D";
  EXPECT_EQ(asset->FindBinding(byPath, found), 3) << "the composite's positive part";
  EXPECT_EQ(found, steer);
  byPath.path = "<Mouse>/leftButton";
  EXPECT_EQ(asset->FindBinding(byPath, found), -1);
  // A failed search also clears the output pointer, so the action found by the previous call does
  // not linger.
  EXPECT_EQ(found, nullptr);
  EXPECT_THROW(asset->FindAction("Ship/Nothing", true), InputAssetError);
  EXPECT_EQ(asset->FindAction("Nothing"), nullptr);
}

TEST(ActionWithoutSystem, EnablingLogsAndHearsNothing) {
  auto asset = InputActionAsset::FromJson(kAsset);
  asset->Enable();  // no system alive: a log line on stderr, no crash
  EXPECT_TRUE(asset->enabled());
  // Enabled is a flag of the asset. Without a system there are no devices to resolve bindings
  // against, so the control list stays empty.
  EXPECT_TRUE(asset->FindAction("Fire")->controls().empty());
  // A system created after Enable does not adopt assets that were enabled before it, so its key
  // press goes unheard.
  InputSystem late;
  late.AddDefaultDevices();
  late.First<Keyboard>()->Press("space");
  late.Update();
  EXPECT_FALSE(asset->FindAction("Fire")->IsPressed());
}

TEST(InputSystemLifetime, ActionsOutliveTheirSystem) {
  auto asset = InputActionAsset::FromJson(kAsset);
  {
    // The inner block ends the system's life while the asset is enabled and Fire is held. That has
    // to clear the pressed state, as no later step could report the release.
    InputSystem input;
    input.AddDefaultDevices();
    asset->Enable();
    input.First<Keyboard>()->Press("space");
    input.Update();
    EXPECT_TRUE(asset->FindAction("Fire")->IsPressed());
  }
  EXPECT_FALSE(asset->FindAction("Fire")->IsPressed());
  asset->Disable();  // must not reach the gone system
  asset.reset();
}

}  // namespace
}  // namespace sparkbot::test
