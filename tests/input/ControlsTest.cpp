// The game's Controls wrapper over the built-in asset: what each device reaches, independent
// wrappers, callbacks per map, schemes and lookups, and handlers inside an engine frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "controls/Controls.h"
#include "platform/core/Engine.h"
#include "tests/input/InputFixture.h"

namespace sparkbot::test {
namespace {

using namespace platform;

// The groups of a binding, split at ';'.
std::vector<std::string> Groups(const InputBinding& b) {
  // An empty string gives no groups at all, which the asset test relies on to find bindings
  // without one. A doubled ';' would give an empty group, which then has to match a scheme like
  // any other.
  std::vector<std::string> out;
  std::istringstream in(b.groups);
  for (std::string g; std::getline(in, g, ';');) out.push_back(g);
  return out;
}

// Pins the names, order and kinds that the wrapper's fields and scheme indices depend on.
TEST(ControlsAsset, HoldsTheGameMapsActionsBindingsAndSchemes) {
  Controls controls;
  const auto& maps = controls.asset()->actionMaps();
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->name(), "Treatfall");
  EXPECT_EQ(maps[1]->name(), "Platformer");

  struct ActionRow {
    InputAction* action;
    const char* name;
    InputActionType type;
    // True for the two Value moves and false for the buttons.
    bool initialStateCheck;
  };
  const ActionRow rows[] = {
      {controls.m_Treatfall_MoveHorizontal, "MoveHorizontal", InputActionType::Value, true},
      {controls.m_Treatfall_Jump, "Jump", InputActionType::Button, false},
      {controls.m_Treatfall_PauseGame, "PauseGame", InputActionType::Button, false},
      {controls.m_Treatfall_UseWipe, "UseWipe", InputActionType::Button, false},
      {controls.m_Treatfall_F11, "F11", InputActionType::Button, false},
      {controls.m_Platformer_PauseGame, "PauseGame", InputActionType::Button, false},
      {controls.m_Platformer_Jump, "Jump", InputActionType::Button, false},
      {controls.m_Platformer_MoveHorizontal, "MoveHorizontal", InputActionType::Value, true},
  };
  // The enumeration runs through Treatfall's five actions, then Platformer's three, each map in
  // its own order: Jump comes before PauseGame in the first and after it in the second.
  const std::vector<InputAction*> all = controls.GetEnumerator();
  // Stops the test on a different count, since the loop indexes both lists with the same i.
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], rows[i].action) << "enumeration order, " << i;
    EXPECT_EQ(rows[i].action->name(), rows[i].name);
    EXPECT_EQ(rows[i].action->type(), rows[i].type) << rows[i].name;
    EXPECT_EQ(rows[i].action->wantsInitialStateCheck(), rows[i].initialStateCheck) << rows[i].name;
  }

  const auto& schemes = controls.controlSchemes();
  ASSERT_EQ(schemes.size(), 4u);
  // The position in this list is the index that the scheme properties cache, so Phone has to stay
  // at 3.
  const char* names[] = {"Keyboard", "PS4 Controller", "Xbox Controller", "Phone"};
  // The null marks Phone, which asks for no device.
  const char* devices[] = {"<Keyboard>", "<DualShockGamepad>", "<XInputController>", nullptr};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(schemes[i].name, names[i]);
    EXPECT_EQ(schemes[i].bindingGroup, names[i]);
    if (devices[i] == nullptr) {
      EXPECT_TRUE(schemes[i].deviceRequirements.empty());
    } else {
      ASSERT_EQ(schemes[i].deviceRequirements.size(), 1u);
      EXPECT_EQ(schemes[i].deviceRequirements[0].controlPath, devices[i]);
      EXPECT_FALSE(schemes[i].deviceRequirements[0].isOptional);
    }
  }

  // A binding whose group names no scheme would be lost to every scheme's mask. What each binding
  // reaches is the table of EachControlReachesItsActionsInBothMaps.
  for (const InputBinding& b : controls.bindings()) {
    // A composite only joins its parts, so it must have no groups itself, and the check for a
    // known group is left to the parts.
    if (b.isComposite) {
      EXPECT_TRUE(b.groups.empty()) << b.action << " " << b.name << ": a composite's parts carry the groups";
      continue;
    }
    const std::vector<std::string> groups = Groups(b);
    // Without this check a binding with no groups would slip through the loop below, which would
    // have nothing to test.
    EXPECT_FALSE(groups.empty()) << b.action << " " << b.path;
    for (const std::string& g : groups) {
      EXPECT_TRUE(
          std::any_of(schemes.begin(), schemes.end(), [&](const auto& s) { return s.bindingGroup == g; }))
          << b.action << " " << b.path << ": group \"" << g << "\"";
    }
  }
}

class ControlsTest : public InputTest {
 protected:
  // Connects one gamepad of each kind before enabling the maps, then runs a step, so each test
  // starts with both maps on and one update behind them.
  ControlsTest() {
    dualShock = input.AddGamepad(GamepadType::DualShock);
    xinput = input.AddGamepad(GamepadType::XInput);
    other = input.AddGamepad(GamepadType::Other);
    controls.Enable();
    Step();
  }
  Gamepad* dualShock;
  Gamepad* xinput;
  Gamepad* other;
  Controls controls;
};

// What each device's control reaches, with every device connected at once: with no binding mask,
// and with the mask of each scheme, which lets through only the bindings of its group.
TEST_F(ControlsTest, EachControlReachesItsActionsInBothMaps) {
  // One control, how to press and release it, and what it should perform in each map. An empty
  // action name means that the map must stay silent.
  struct Case {
    const char* label;
    std::function<void(bool down)> actuate;
    std::string treatfall;             // the action of "Treatfall" it performs, or ""
    std::string platformer;            // likewise in "Platformer"
    std::vector<std::string> schemes;  // the schemes whose mask it passes
    float move = 0.0f;                 // MoveHorizontal's value while held, for a move
  };
  const auto key = [&](const char* k) {
    return [this, k](bool down) { keyboard().Set(k, down ? 1.0f : 0.0f); };
  };
  // Takes the fixture's pointer by reference and reads it on each press; the fixture outlives the
  // cases, so the reference stays good.
  const auto pad = [](Gamepad*& g, const char* c) {
    return [&g, c](bool down) { g->Set(c, down ? 1.0f : 0.0f); };
  };
  const std::string kb = "Keyboard", ps4 = "PS4 Controller", xbox = "Xbox Controller", phone = "Phone";
  // The plain gamepad's south and start buttons reach nothing, since those bindings name a
  // DualShock or an XInput pad. Its left stick does move, and any stick passes both controller
  // masks.
  const Case cases[] = {
      {"Space", key("space"), "Jump", "Jump", {kb}},
      {"DualShock south", pad(dualShock, "buttonSouth"), "Jump", "Jump", {ps4}},
      {"XInput south", pad(xinput, "buttonSouth"), "Jump", "Jump", {xbox}},
      {"other gamepad's south", pad(other, "buttonSouth"), "", "", {}},
      {"a touch anywhere",
       [this](bool down) {
         // The touch must end under the id it began with, here 7, or it would still hold Jump down
         // in the next case.
         down ? touchscreen().BeginTouch(7, {12, 900}) : touchscreen().EndTouch(7);
       },
       "Jump",
       "",
       {phone}},
      {"Escape", key("escape"), "PauseGame", "PauseGame", {kb}},
      {"DualShock start", pad(dualShock, "start"), "PauseGame", "PauseGame", {ps4}},
      {"XInput start", pad(xinput, "start"), "PauseGame", "PauseGame", {xbox}},
      {"other gamepad's start", pad(other, "start"), "", "", {}},
      {"the Back key",
       [this](bool down) { systemKeys().Set("back", down ? 1.0f : 0.0f); },
       "PauseGame",
       "",
       {phone}},
      {"Left Shift", key("leftShift"), "UseWipe", "", {kb}},
      {"DualShock right shoulder", pad(dualShock, "rightShoulder"), "UseWipe", "", {ps4}},
      {"XInput right shoulder", pad(xinput, "rightShoulder"), "UseWipe", "", {xbox}},
      {"F11", key("f11"), "F11", "", {kb}},
      {"DualShock select", pad(dualShock, "select"), "F11", "", {ps4}},
      {"XInput select", pad(xinput, "select"), "F11", "", {xbox}},
      {"D", key("d"), "MoveHorizontal", "MoveHorizontal", {kb}, 1.0f},
      {"A", key("a"), "MoveHorizontal", "MoveHorizontal", {kb}, -1.0f},
      {"other gamepad's left stick",
       pad(other, "leftStick/x"),
       "MoveHorizontal",
       "MoveHorizontal",
       {ps4, xbox},
       1.0f},
      {"DualShock left stick",
       pad(dualShock, "leftStick/x"),
       "MoveHorizontal",
       "MoveHorizontal",
       {ps4, xbox},
       1.0f},
  };
  // Entries carry the map's name because both maps have a Jump, a PauseGame and a MoveHorizontal.
  std::vector<std::string> performed;
  for (InputAction* a : controls.GetEnumerator()) {
    a->performed.Subscribe(
        [&performed, a](CallbackContext&) { performed.push_back(a->actionMap()->name() + "/" + a->name()); });
  }
  // The unmasked round comes first; each later mask replaces the one before it.
  const std::optional<std::string> masks[] = {std::nullopt, kb, ps4, xbox, phone};
  for (const auto& mask : masks) {
    if (mask) {
      controls.SetBindingMask(InputBinding::MaskByGroup(*mask));
    } else {
      controls.SetBindingMask(std::nullopt);
    }
    const std::string under = mask ? "under the " + *mask + " mask" : "with no mask";
    for (const Case& c : cases) {
      // Without a mask every case passes. D under the "PS4 Controller" mask does not, since its
      // only scheme is "Keyboard": nothing may perform and the move must read 0.
      const bool passes = !mask || std::find(c.schemes.begin(), c.schemes.end(), *mask) != c.schemes.end();
      // Drops what the previous case recorded, including anything performed while its control was
      // being released.
      performed.clear();
      c.actuate(true);
      Step();
      std::vector<std::string> expected;
      if (passes && !c.treatfall.empty()) expected.push_back("Treatfall/" + c.treatfall);
      if (passes && !c.platformer.empty()) expected.push_back("Platformer/" + c.platformer);
      // Sorted because the order in which the maps perform is not under test. Duplicates remain,
      // so an action that performed twice for one press would fail.
      std::sort(performed.begin(), performed.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(performed, expected) << c.label << " " << under;
      if (c.move != 0.0f) {
        // Reading the value as well catches a masked control that performs nothing but still feeds
        // the action.
        EXPECT_EQ(controls.Treatfall().MoveHorizontal()->ReadValue<float>(), passes ? c.move : 0.0f)
            << c.label << " " << under;
      }
      // Released before the next case, because several controls drive the same action: with Space
      // still held, the DualShock's south button would find Jump already pressed.
      c.actuate(false);
      Step();
      // Goes through all actions, not just the expected ones, so a press stuck anywhere is
      // reported under the case that caused it.
      for (InputAction* a : controls.GetEnumerator())
        EXPECT_FALSE(a->inProgress()) << c.label << " " << under << " left " << a->name();
    }
  }
}

TEST_F(ControlsTest, TwoWrappersOfTheSameTextAreIndependent) {
  Controls second;
  second.Enable();
  int firstJumps = 0;
  int secondJumps = 0;
  controls.Treatfall().Jump()->performed.Subscribe([&](CallbackContext&) { ++firstJumps; });
  second.Treatfall().Jump()->performed.Subscribe([&](CallbackContext&) { ++secondJumps; });
  // Each wrapper builds its own action objects, so neither a subscription nor a lookup in one can
  // reach the other.
  EXPECT_NE(controls.Treatfall().Jump(), second.Treatfall().Jump());
  EXPECT_FALSE(controls.Contains(second.Treatfall().Jump()));

  keyboard().Press("space");
  Step();
  EXPECT_EQ(firstJumps, 1);
  EXPECT_EQ(secondJumps, 1) << "both hear the same device";

  controls.Disable();
  // Space has to come up and be stepped before the next press, or the second wrapper would see one
  // long hold and its count would stay at 1.
  keyboard().Release("space");
  Step();
  keyboard().Press("space");
  Step();
  // The first count stays at 1 through the second press, because its wrapper was disabled before
  // it.
  EXPECT_EQ(firstJumps, 1);
  EXPECT_EQ(secondJumps, 2) << "disabling one does not silence the other";
}

// Writes down each callback with its phase, such as "Jump Started", so a test can compare the
// calls and their order in one go.
class Recorder : public Controls::ITreatfallActions {
 public:
  void OnMoveHorizontal(CallbackContext& c) override { Add("MoveHorizontal", c); }
  void OnJump(CallbackContext& c) override { Add("Jump", c); }
  void OnPauseGame(CallbackContext& c) override { Add("PauseGame", c); }
  void OnUseWipe(CallbackContext& c) override { Add("UseWipe", c); }
  void OnF11(CallbackContext& c) override { Add("F11", c); }
  Log calls;

 private:
  void Add(const char* what, CallbackContext& c) {
    calls.push_back(std::string(what) + " " + PhaseName(c.phase()));
  }
};

TEST_F(ControlsTest, SetCallbacksKeepsOneSubscriptionPerPhaseAndNoneWithNull) {
  Recorder a;
  Recorder b;
  // A full tap takes two steps, one for the press and one for the release; changing both before a
  // single step could hide the press.
  const auto tapSpace = [&] {
    keyboard().Press("space");
    Step();
    keyboard().Release("space");
    Step();
  };
  controls.Treatfall().SetCallbacks(&a);
  // Setting the same object again must not add a second set of subscriptions: the tap below gives
  // three calls, not six.
  controls.Treatfall().SetCallbacks(&a);
  EXPECT_EQ(controls.m_TreatfallActionsCallbackInterface, &a);
  tapSpace();
  EXPECT_EQ(a.calls, (Log{"Jump Started", "Jump Performed", "Jump Canceled"}));

  a.calls.clear();
  // The new object takes over the subscriptions, so the old one must hear nothing of the Shift
  // press.
  controls.Treatfall().SetCallbacks(&b);
  keyboard().Press("leftShift");
  Step();
  EXPECT_EQ(a.calls, Log{}) << "replaced";
  // Shift is still held, so there is no Canceled yet.
  EXPECT_EQ(b.calls, (Log{"UseWipe Started", "UseWipe Performed"}));

  b.calls.clear();
  // Callbacks are removed in the middle of the hold. The release that follows would otherwise send
  // b a Canceled for UseWipe, and the tap would add three calls for Jump.
  controls.Treatfall().SetCallbacks(nullptr);
  EXPECT_EQ(controls.m_TreatfallActionsCallbackInterface, nullptr);
  keyboard().Release("leftShift");
  tapSpace();
  EXPECT_EQ(b.calls, Log{});
  // The subscriber lists themselves must be empty, not merely silent during this test.
  EXPECT_EQ(controls.Treatfall().Jump()->started.Count(), 0u);
  EXPECT_EQ(controls.Treatfall().Jump()->performed.Count(), 0u);
}

TEST_F(ControlsTest, PlatformerCallbacksFollowTheirOwnMap) {
  struct P : Controls::IPlatformerActions {
    void OnPauseGame(CallbackContext& c) override {
      calls.push_back(std::string("PauseGame ") + PhaseName(c.phase()));
    }
    void OnJump(CallbackContext&) override { calls.push_back("Jump"); }
    // Records the value instead of the phase, so started and performed leave two equal lines.
    void OnMoveHorizontal(CallbackContext& c) override {
      calls.push_back("MoveHorizontal " + std::to_string(static_cast<int>(c.ReadValue<float>())));
    }
    Log calls;
  } p;
  controls.Platformer().SetCallbacks(&p);
  // Turning off the other map shows that Platformer's callbacks do not depend on it.
  controls.Treatfall().Disable();
  keyboard().Press("a");
  Step();
  EXPECT_EQ(p.calls, (Log{"MoveHorizontal -1", "MoveHorizontal -1"})) << "started and performed";
  EXPECT_TRUE(controls.Platformer().enabled());
  EXPECT_FALSE(controls.Treatfall().enabled());
  // The A key is still down, yet an action in a disabled map reads 0.
  EXPECT_EQ(controls.Treatfall().MoveHorizontal()->ReadValue<float>(), 0.0f);
}

TEST_F(ControlsTest, MapsEnableAndDisableOnTheirOwn) {
  controls.Platformer().Disable();
  keyboard().Press("escape");
  Step();
  EXPECT_TRUE(controls.Treatfall().PauseGame()->IsPressed());
  EXPECT_FALSE(controls.Platformer().PauseGame()->IsPressed());
  // The map view converts to the very map that the wrapper stores, not to a copy.
  EXPECT_EQ(static_cast<InputActionMap*>(controls.Platformer()), controls.m_Platformer);

  controls.Treatfall().Disable();
  controls.Platformer().Enable();
  // Escape was held while the maps were swapped. Releasing it first gives the newly enabled map a
  // fresh press to react to.
  keyboard().Release("escape");
  Step();
  keyboard().Press("escape");
  Step();
  EXPECT_FALSE(controls.Treatfall().PauseGame()->IsPressed());
  EXPECT_TRUE(controls.Platformer().PauseGame()->IsPressed());
}

TEST_F(ControlsTest, BindingMaskNarrowsTheWrapperToOneScheme) {
  controls.SetBindingMask(InputBinding::MaskByGroup(controls.KeyboardScheme().bindingGroup));
  ASSERT_TRUE(controls.bindingMask().has_value());
  // Both of these would press Jump without the mask. They stay held so that only the mask can
  // explain why Jump is up.
  dualShock->Press("buttonSouth");
  touchscreen().BeginTouch(1, {5, 5});
  Step();
  EXPECT_FALSE(controls.Treatfall().Jump()->IsPressed());
  keyboard().Press("space");
  Step();
  EXPECT_TRUE(controls.Treatfall().Jump()->IsPressed());

  // Lifts the mask and restricts the devices instead, so the checks below depend on the device
  // list alone.
  controls.SetBindingMask(std::nullopt);
  controls.SetDevices(std::vector<InputDevice*>{xinput});
  ASSERT_TRUE(controls.devices().has_value());
  // Space and the DualShock button are let go, but the touch stays down: it is the one input left
  // that could press Jump, and its device is not in the list.
  keyboard().Release("space");
  dualShock->Release("buttonSouth");
  Step();
  EXPECT_FALSE(controls.Treatfall().Jump()->IsPressed()) << "the touch is on another device";
  xinput->Press("buttonSouth");
  Step();
  EXPECT_TRUE(controls.Treatfall().Jump()->IsPressed());
}

TEST_F(ControlsTest, SchemePropertiesCacheTheirIndex) {
  // -1 means that the scheme has not been looked up yet; the first read stores its position.
  EXPECT_EQ(controls.m_PhoneSchemeIndex, -1);
  EXPECT_EQ(controls.PhoneScheme().name, "Phone");
  EXPECT_EQ(controls.m_PhoneSchemeIndex, 3);
  controls.m_PhoneSchemeIndex = 0;  // a later read trusts the cache rather than looking again
  // Index 0 is the keyboard scheme, so the wrong name here proves that the cached index was used.
  EXPECT_EQ(controls.PhoneScheme().name, "Keyboard");

  EXPECT_EQ(controls.PS4ControllerScheme().name, "PS4 Controller");
  EXPECT_EQ(controls.m_PS4ControllerSchemeIndex, 1);
  EXPECT_EQ(controls.XboxControllerScheme().name, "Xbox Controller");
  EXPECT_EQ(controls.m_XboxControllerSchemeIndex, 2);
  // There are four schemes, so 9 lies past the end.
  controls.m_KeyboardSchemeIndex = 9;
  EXPECT_THROW(controls.KeyboardScheme(), InputAssetError) << "a bad index is an error, not a wild read";
}

TEST_F(ControlsTest, LookupsByNameIdAndMask) {
  EXPECT_EQ(controls.FindAction("Jump"), controls.m_Treatfall_Jump) << "the first map that has it";
  EXPECT_EQ(controls.FindAction("Platformer/Jump"), controls.m_Platformer_Jump);
  // The same lookup accepts an action's id where a name did not match.
  EXPECT_EQ(controls.FindAction("platformer-move"), controls.m_Platformer_MoveHorizontal) << "by id";
  // An unknown name gives null by default; passing true as the second argument turns that into an
  // exception.
  EXPECT_EQ(controls.FindAction("Crouch"), nullptr);
  EXPECT_THROW(controls.FindAction("Crouch", true), InputAssetError);

  InputAction* action = nullptr;
  // The result is the binding's position within its own action, and the action comes back through
  // the second argument. The Back key also belongs to "Phone", but Jump comes earlier in the map,
  // so its touch binding at 3 is the one found.
  EXPECT_EQ(controls.FindBinding(InputBinding::MaskByGroup("Phone"), action), 3);
  EXPECT_EQ(action, controls.m_Treatfall_Jump);
  EXPECT_EQ(action->bindings()[3].path, "<Touchscreen>/press");
  InputBinding escape;
  escape.path = "<Keyboard>/escape";
  // Both maps bind Escape to PauseGame; the search stops at Treatfall's, where it is the first
  // binding.
  EXPECT_EQ(controls.FindBinding(escape, action), 0);
  EXPECT_EQ(action, controls.m_Treatfall_PauseGame);
}

TEST_F(ControlsTest, DisposeLeavesASafeEmptyWrapper) {
  controls.Dispose();
  // Disposing twice must do no harm, since the second call finds no asset.
  controls.Dispose();
  EXPECT_EQ(controls.asset(), nullptr);
  EXPECT_EQ(controls.Treatfall().Jump(), nullptr);
  EXPECT_TRUE(controls.GetEnumerator().empty());
  // Enabling after disposal has to be a quiet no-op, for the wrapper as a whole and for a single
  // map.
  controls.Enable();
  controls.Treatfall().Enable();
  EXPECT_FALSE(controls.Treatfall().enabled());
  // Unlike the lookups above, a scheme property has no empty value to return, so it throws.
  EXPECT_THROW(controls.PhoneScheme(), InputAssetError);
  keyboard().Press("space");
  Step();
  // Asks the input system itself, which must have let go of the disposed actions.
  EXPECT_EQ(input.EnabledActionCount(), 0u);
}

TEST_F(ControlsTest, DisposingFromItsOwnHandlerIsSafe) {
  int after = 0;
  // Started is raised before performed for the same press, so the wrapper disappears between the
  // two and the second handler must not run.
  controls.Treatfall().PauseGame()->started.Subscribe([&](CallbackContext&) { controls.Dispose(); });
  controls.Treatfall().PauseGame()->performed.Subscribe([&](CallbackContext&) { ++after; });
  keyboard().Press("escape");
  Step();  // AddressSanitizer watches the rest of the raise
  EXPECT_EQ(after, 0);
  EXPECT_EQ(controls.asset(), nullptr);
  keyboard().Release("escape");
  Step();

  // A script that drops its whole wrapper from a handler.
  auto owned = std::make_unique<Controls>();
  owned->Enable();
  // Goes further than Dispose: the wrapper, its action and the running handler's own subscription
  // are destroyed while the call is still on the stack.
  owned->Treatfall().Jump()->started.Subscribe([&](CallbackContext&) { owned.reset(); });
  keyboard().Press("space");
  Step();
  EXPECT_EQ(owned, nullptr);
  // Neither the disposed wrapper nor the destroyed one may leave an enabled action behind.
  EXPECT_EQ(input.EnabledActionCount(), 0u);
}

// In the game: a script with its own Controls, the system installed in the engine.
class JumpListener : public GameScript, public Controls::ITreatfallActions {
 public:
  // Keeps a reference to the caller's trace, so the trace must outlive the script.
  explicit JumpListener(std::vector<std::string>& trace) : trace_(trace) {}
  void OnCreated() override {
    _controls = std::make_unique<Controls>();
    _controls->Treatfall().Jump()->started.Subscribe([this](CallbackContext&) { trace_.push_back("jump"); },
                                                     this);
  }
  // The script's own actions follow its activation, so a deactivated object hears no input through
  // them.
  void OnActivated() override { _controls->asset()->Enable(); }
  void OnDeactivated() override { _controls->asset()->Disable(); }
  // Marks where the scripts' turn falls in a frame, which lets the trace show whether input came
  // before it.
  void OnFrame() override { trace_.push_back("frame"); }
  void OnMoveHorizontal(CallbackContext&) override {}
  // Reached only when a test passes the script to SetCallbacks; the script's own Jump subscription
  // writes "jump" instead.
  void OnJump(CallbackContext&) override { trace_.push_back("callback"); }
  void OnPauseGame(CallbackContext&) override {}
  void OnUseWipe(CallbackContext&) override {}
  void OnF11(CallbackContext&) override {}
  std::unique_ptr<Controls> _controls;

 private:
  std::vector<std::string>& trace_;
};

TEST(ControlsInEngine, HandlersRunInTheInputStepBeforeTheFramesScripts) {
  Engine engine;
  std::shared_ptr<InputSystem> input = InputSystem::Install(engine);
  EXPECT_EQ(InputSystem::Current(), input.get());
  std::vector<std::string> trace;
  engine.CreateObject("Player")->AddComponent<JumpListener>(trace);
  // One frame goes by before the trace is cleared, so only entries from the key press are
  // compared.
  engine.Frame(1.0 / 120);
  trace.clear();

  input->First<Keyboard>()->Press("space");
  // Pressing a key only changes the device's state; handlers wait for the engine's next frame.
  EXPECT_EQ(trace, Log{});
  engine.Frame(1.0 / 120);
  EXPECT_EQ(trace, (Log{"jump", "frame"}));
}

TEST(ControlsInEngine, ACallbackScriptIsDroppedWhenItsObjectIsRemoved) {
  Engine engine;
  std::shared_ptr<InputSystem> input = InputSystem::Install(engine);
  Keyboard& keyboard = *input->First<Keyboard>();
  std::vector<std::string> trace;
  GameObject* object = engine.CreateObject("Player");
  JumpListener* listener = object->AddComponent<JumpListener>(trace);
  Controls outside;  // outlives the script
  outside.Enable();
  outside.Treatfall().SetCallbacks(listener);
  engine.Frame(1.0 / 120);
  trace.clear();

  keyboard.Press("space");
  engine.Frame(1.0 / 120);
  // "jump" comes from the script's own wrapper, which listens to started alone. The two "callback"
  // entries come from the outside wrapper, for started and performed.
  EXPECT_EQ(trace, (Log{"jump", "callback", "callback", "frame"}));

  engine.Remove(object);
  // A frame passes after Remove, and the trace is cleared afterwards, so only calls made once the
  // removal is through would show.
  engine.Frame(1.0 / 120);
  trace.clear();
  // With the script still subscribed, this release would bring a Canceled and the next press a
  // Started and a Performed.
  keyboard.Release("space");
  engine.Frame(1.0 / 120);  // AddressSanitizer: the removed script must not be called
  keyboard.Press("space");
  engine.Frame(1.0 / 120);
  EXPECT_EQ(trace, Log{});
  // Clearing the callbacks must also work when the object they pointed to no longer exists.
  outside.Treatfall().SetCallbacks(nullptr);
}

}  // namespace
}  // namespace sparkbot::test
