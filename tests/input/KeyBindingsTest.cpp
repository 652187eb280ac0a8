// The player's keys and pad buttons: what a rebinding gives (a free control, one another action
// has, one the game keeps), how the stored lists are read back (and refused whole when any part
// is bad, the other device's list kept), that the kept table reads the store only after a change,
// and that the game's actions follow the table: a rebound key performs its action and the old one
// no longer does, while Escape keeps pausing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/Controls.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/KeyBindings.h"
#include "tests/input/InputFixture.h"

namespace sparkbot::test {
namespace {

using platform::BindingDevice;
using platform::Bindings;
using platform::GameAction;
using Outcome = platform::Rebinding::Outcome;

constexpr BindingDevice kKeys = BindingDevice::Keys;
constexpr BindingDevice kPad = BindingDevice::Pad;

TEST(KeyBindings, ARebindingTakesAFreeControlAndRefusesOneThatIsTaken) {
  struct Case {
    const char* label;
    BindingDevice device;
    GameAction action;
    const char* control;
    Outcome outcome;
    GameAction holder = GameAction::MoveLeft;  // for Held
  };
  // Some controls belong to an action beyond its entry in the table. The left arrow is Held when
  // Wipe asks for it but Bound when MoveLeft does, and Escape is Held for everyone but Pause. Kept
  // means the game uses the control itself, so no action is named as holder. Unknown means the
  // name does not fit the device.
  const Case cases[] = {
      {"a free key", kKeys, GameAction::Jump, "k", Outcome::Bound},
      {"the up arrow", kKeys, GameAction::Jump, "upArrow", Outcome::Bound},
      {"the action's own key again", kKeys, GameAction::Jump, "space", Outcome::Bound},
      {"another action's key", kKeys, GameAction::Jump, "a", Outcome::Held, GameAction::MoveLeft},
      {"the wipe key for pause", kKeys, GameAction::Pause, "leftShift", Outcome::Held, GameAction::Wipe},
      {"Escape, always pause's", kKeys, GameAction::Jump, "escape", Outcome::Held, GameAction::Pause},
      {"the left arrow, always steering left", kKeys, GameAction::Wipe, "leftArrow", Outcome::Held,
       GameAction::MoveLeft},
      {"the left arrow for moving left", kKeys, GameAction::MoveLeft, "leftArrow", Outcome::Bound},
      {"M, the sound key", kKeys, GameAction::Wipe, "m", Outcome::Kept},
      {"Enter, the menus' key", kKeys, GameAction::Jump, "enter", Outcome::Kept},
      {"F11, full screen", kKeys, GameAction::Jump, "f11", Outcome::Kept},
      {"a pad button as a key", kKeys, GameAction::Jump, "buttonSouth", Outcome::Unknown},
      {"a free pad button", kPad, GameAction::Jump, "buttonEast", Outcome::Bound},
      {"the d-pad's up", kPad, GameAction::Wipe, "dpad/up", Outcome::Bound},
      {"another action's pad button", kPad, GameAction::Jump, "start", Outcome::Held, GameAction::Pause},
      {"the pad's sound button", kPad, GameAction::Jump, "buttonNorth", Outcome::Kept},
      {"a stick as a button", kPad, GameAction::Jump, "leftStick/x", Outcome::Unknown},
      {"a key as a pad button", kPad, GameAction::Jump, "space", Outcome::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh table for each case, so a binding made by one cannot make a control look taken or
    // free to the next.
    Bindings b = Bindings::Defaults();
    const platform::Rebinding r = platform::Rebind(b, c.device, c.action, c.control);
    EXPECT_EQ(r.outcome, c.outcome);
    // The holder is compared only for Held, as the field's default in `Case` means nothing for the
    // other outcomes.
    if (c.outcome == Outcome::Held) {
      EXPECT_EQ(r.holder, c.holder);
    }
    Bindings expected = Bindings::Defaults();
    // Held, Kept and Unknown must leave the whole table as it was, and Bound may change only this
    // one entry. Comparing full tables catches a stray write to another action or to the other
    // device.
    if (c.outcome == Outcome::Bound) expected.Of(c.device, c.action) = c.control;
    EXPECT_EQ(b, expected) << "only a binding changes the table";
  }
}

TEST(KeyBindings, AFreedKeyCanBeTakenAndEscapeGoesBackToPause) {
  Bindings b = Bindings::Defaults();
  // Jump leaves Space for K, which is what lets Wipe take Space next. With the steps swapped,
  // Space would still be held by Jump.
  ASSERT_EQ(platform::Rebind(b, kKeys, GameAction::Jump, "k").outcome, Outcome::Bound);
  EXPECT_EQ(platform::Rebind(b, kKeys, GameAction::Wipe, "space").outcome, Outcome::Bound)
      << "Space is free now";
  ASSERT_EQ(platform::Rebind(b, kKeys, GameAction::Pause, "p").outcome, Outcome::Bound);
  // Pause now sits on P, yet Escape still belongs to it, so Jump is refused. Pause itself can take
  // Escape back.
  EXPECT_EQ(platform::Rebind(b, kKeys, GameAction::Jump, "escape").outcome, Outcome::Held);
  EXPECT_EQ(platform::Rebind(b, kKeys, GameAction::Pause, "escape").outcome, Outcome::Bound);
  // Jump and Wipe differ from the defaults by now (K and Space), so starting `read` from the
  // defaults shows that parsing really wrote them. Only the keys are formatted and compared.
  Bindings read = Bindings::Defaults();
  std::string why;
  ASSERT_TRUE(platform::ParseBindings(platform::FormatBindings(b, kKeys), kKeys, read, why)) << why;
  EXPECT_EQ(read.keys, b.keys);
}

// The two stored lists as a launch reads them.
class StoredBindings : public ::testing::Test {
 protected:
  // Runs after all members are built, so `sink` exists here although it is declared after `log`.
  StoredBindings() { log.AddSink(sink); }
  const Bindings& Read() { return kept.Get(store, &log); }

  platform::MemoryPreferenceStore store;
  platform::Log log;
  std::shared_ptr<platform::MemoryLogSink> sink = std::make_shared<platform::MemoryLogSink>();
  // These are the names the two lists are stored under. Each list is parsed and can fail on its
  // own.
  platform::KeptBindings kept{"keyBindings", "padBindings"};
};

TEST_F(StoredBindings, ABadListGivesItsDevicesDefaultsWithALogLineAndKeepsTheOther) {
  // Jump is on `buttonWest` here and on `buttonSouth` by default, so finding `buttonWest` later
  // shows that this list was read and not replaced by the defaults.
  const std::string pad = "left=dpad/left,right=dpad/right,jump=buttonWest,wipe=rightShoulder,pause=start";
  struct Case {
    const char* label;
    const char* keys;
    const char* why;  // in the log line; null for a good list
  };
  // Most bad lists differ from the good one in a single entry, so the reason points at that entry
  // alone. The order of entries is free, but every action must appear exactly once.
  const Case cases[] = {
      {"a good list", "left=j,right=l,jump=k,wipe=u,pause=p", nullptr},
      {"in another order", "pause=p,jump=k,left=j,right=l,wipe=u", nullptr},
      {"an unknown key", "left=j,right=l,jump=kk,wipe=u,pause=p", "\"kk\" is no key"},
      {"an unknown action", "left=j,right=l,jump=k,wipe=u,pause=p,fly=f", "no action is called \"fly\""},
      {"one key for two actions", "left=j,right=j,jump=k,wipe=u,pause=p",
       "\"j\" is bound to both left and right"},
      {"an action twice", "left=j,left=h,right=l,jump=k,wipe=u,pause=p", "\"left\" is there twice"},
      {"an action missing", "left=j,right=l,jump=k,wipe=u", "\"pause\" is missing"},
      {"a key the game keeps", "left=j,right=l,jump=m,wipe=u,pause=p", "\"m\" is the game's own"},
      {"Escape away from pause", "left=j,right=l,jump=escape,wipe=u,pause=p", "\"escape\" belongs to pause"},
      {"not a list at all", "space", "\"space\" is not action=control"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears earlier lines, so a message from the previous case cannot satisfy this one.
    sink->Clear();
    store.WriteString("keyBindings", c.keys);
    store.WriteString("padBindings", pad);
    // An unrelated value, there to show that reading a bad list leaves the rest of the store
    // alone.
    store.WriteInt("money", 40);
    const Bindings& b = Read();
    EXPECT_EQ(b.Of(kPad, GameAction::Jump), "buttonWest") << "the pad's list is kept";
    if (c.why == nullptr) {
      EXPECT_EQ(b.Of(kKeys, GameAction::Jump), "k");
      EXPECT_EQ(b.Of(kKeys, GameAction::MoveLeft), "j");
      EXPECT_TRUE(sink->Lines().empty());
    } else {
      // The whole key table falls back. Valid entries such as `left=j` are dropped too, so a
      // half-read list is never mixed with defaults.
      EXPECT_EQ(b.keys, Bindings::Defaults().keys);
      // The reason must follow the opening bracket directly, so `why` has to start exactly where
      // the message's reason starts.
      EXPECT_TRUE(sink->Contains(std::string("stored \"keyBindings\" cannot be read (") + c.why))
          << (sink->Lines().empty() ? "no log line" : sink->Lines().front());
    }
    // The bad text stays in the store as it was. Falling back to the defaults does not overwrite
    // it.
    EXPECT_EQ(store.ReadString("keyBindings"), c.keys) << "nothing stored is lost";
    EXPECT_EQ(store.ReadInt("money"), 40);
  }
}

TEST_F(StoredBindings, APadListWithAClashGivesThePadDefaults) {
  // Both names are real pad buttons and neither is kept by the game. Only the clash on `start`
  // makes the list bad.
  store.WriteString("padBindings",
                    "left=dpad/left,right=dpad/right,jump=start,wipe=rightShoulder,pause=start");
  EXPECT_EQ(Read().pad, Bindings::Defaults().pad);
  EXPECT_TRUE(
      sink->Contains("stored \"padBindings\" cannot be read (\"start\" is bound to both jump and pause)"));
}

TEST_F(StoredBindings, TheTableIsReadOnceAndAgainOnlyAfterItsKeysChange) {
  EXPECT_EQ(Read(), Bindings::Defaults()) << "nothing stored";
  // Counted after the first read, so whatever that one needed is not included. The count must then
  // stay level through 100 reads, a write to another key and one more read.
  const std::uint64_t reads = store.Reads();
  for (int frame = 0; frame < 100; ++frame) Read();
  store.WriteInt("money", 5);
  Read();
  EXPECT_EQ(store.Reads(), reads) << "a frame that changed none of it reads nothing";

  store.WriteString("keyBindings", "left=j,right=l,jump=k,wipe=u,pause=p");
  EXPECT_EQ(Read().Of(kKeys, GameAction::Jump), "k");
  // Deleting a key has to count as a change just as writing does, or the table would go on giving
  // K for Jump.
  store.DeleteKey("keyBindings");
  EXPECT_EQ(Read(), Bindings::Defaults()) << "a reset to the defaults";
  // A bad list is told once, not at every frame.
  store.WriteString("keyBindings", "jump");
  for (int frame = 0; frame < 10; ++frame) Read();
  // The good list and the deletion before it logged nothing, so the single line comes from the bad
  // list. Its ten reads report it once.
  EXPECT_EQ(sink->Lines().size(), 1u);
}

TEST(KeyBindings, EveryKeyAndPadButtonIsNamedAsThePlayerReadsIt) {
  struct Case {
    const char* control;
    const char* xinput;     // the key's label, or the pad button's on an XInput pad
    const char* dualShock;  // null for a key
  };
  const Case cases[] = {
      {"a", "A", nullptr},
      {"digit7", "7", nullptr},
      {"f5", "F5", nullptr},
      {"space", "Space", nullptr},
      {"leftShift", "Left Shift", nullptr},
      {"upArrow", "Up", nullptr},
      {"escape", "Escape", nullptr},
      {"buttonSouth", "A", "Cross"},
      {"buttonEast", "B", "Circle"},
      {"rightShoulder", "RB", "R1"},
      {"start", "Menu", "Options"},
      {"dpad/left", "D-pad left", "D-pad left"},
  };
  for (const Case& c : cases) {
    // A null `dualShock` marks a keyboard row, whose label does not depend on the kind of pad. The
    // other rows are checked once for each pad type.
    if (c.dualShock == nullptr) {
      EXPECT_EQ(platform::KeyLabel(c.control), c.xinput);
    } else {
      EXPECT_EQ(platform::PadLabel(c.control, platform::GamepadType::XInput), c.xinput);
      EXPECT_EQ(platform::PadLabel(c.control, platform::GamepadType::DualShock), c.dualShock);
    }
  }
  // Every key of the keyboard can be chosen, and reads as a name rather than a control's.
  platform::Keyboard keyboard;
  // `Bindable` asks only whether the name is a control of that device. It is true for M and Enter
  // as well, which `Rebind` then refuses as Kept, so it cannot stand in for the full check.
  for (const auto& k : keyboard.allControls()) {
    EXPECT_TRUE(platform::Bindable(kKeys, k->name())) << k->name();
    const std::string label = platform::KeyLabel(k->name());
    // A label longer than three characters that equals the control's name means the raw name came
    // through. `leftShift` passes as "Left Shift", and short labels such as "F5" pass by length.
    EXPECT_TRUE(label.size() <= 3 || label != k->name()) << k->name() << " has no name of its own";
  }
  // The default pad buttons are the gamepad's own.
  platform::Gamepad pad(platform::GamepadType::XInput);
  for (const std::string& button : Bindings::Defaults().pad)
    EXPECT_NE(pad.FindControl(button), nullptr) << button;
}

// The game's actions made while the table holds other keys.
class BoundControls : public InputTest {
 protected:
  // The store is still empty here. A test that wants other keys writes them before it makes its
  // `Controls`.
  BoundControls() {
    engine.SetPreferenceStore(store);
    input.KeepBindings(engine, "keyBindings", "padBindings");
    pad = input.AddGamepad(platform::GamepadType::XInput);
  }
  // Whether a press and release of `control` on `device` performs `action`.
  bool Performs(platform::InputDevice* device, const char* control, platform::InputAction* action) {
    int performed = 0;
    // The callback holds a reference to the local counter, so it must be unsubscribed before
    // returning or a later press would write to a dead variable.
    const auto id = action->performed.Subscribe([&](platform::CallbackContext&) { ++performed; });
    device->Set(control, 1.0f);
    // The press gets an update of its own, so it takes effect before the control goes back to 0.
    Step();
    device->Set(control, 0.0f);
    Step();
    action->performed.Unsubscribe(id);
    return performed > 0;
  }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> store =
      std::make_shared<platform::MemoryPreferenceStore>();
  platform::Gamepad* pad = nullptr;
};

TEST_F(BoundControls, AReboundControlPerformsItsActionAndTheOldOneNoLonger) {
  // Both lists are written before `Controls` is made, so the actions are built from these bindings
  // and not from the defaults.
  store->WriteString("keyBindings", "left=j,right=l,jump=k,wipe=u,pause=p");
  store->WriteString("padBindings",
                     "left=dpad/left,right=dpad/right,jump=buttonWest,wipe=leftShoulder,pause=select");
  Controls controls;
  controls.Enable();
  Step();
  auto treatfall = controls.Treatfall();
  EXPECT_TRUE(Performs(&keyboard(), "k", treatfall.Jump()));
  EXPECT_FALSE(Performs(&keyboard(), "space", treatfall.Jump()));
  EXPECT_TRUE(Performs(&keyboard(), "u", treatfall.UseWipe()));
  EXPECT_FALSE(Performs(&keyboard(), "leftShift", treatfall.UseWipe()));
  EXPECT_TRUE(Performs(&keyboard(), "p", treatfall.PauseGame()));
  EXPECT_TRUE(Performs(&keyboard(), "escape", treatfall.PauseGame())) << "Escape always pauses";
  EXPECT_TRUE(Performs(pad, "buttonWest", treatfall.Jump()));
  EXPECT_FALSE(Performs(pad, "buttonSouth", treatfall.Jump()));
  EXPECT_TRUE(Performs(pad, "leftShoulder", treatfall.UseWipe()));
  // The pad has no counterpart to Escape: once pause moves to `select`, `start` does nothing for
  // it.
  EXPECT_FALSE(Performs(pad, "start", treatfall.PauseGame()));
  // The table reaches beyond one action map, as the platformer's jump follows the same pad button.
  EXPECT_TRUE(Performs(pad, "buttonWest", controls.Platformer().Jump()));

  // The bound keys move; the old ones are just keys.
  keyboard().Set("j", 1.0f);
  Step();
  EXPECT_FLOAT_EQ(treatfall.MoveHorizontal()->ReadValue<float>(), -1.0f);
  // J goes up and A goes down in the same update. The resulting 0 shows both that J was let go and
  // that A no longer steers.
  keyboard().Set("j", 0.0f);
  keyboard().Set("a", 1.0f);
  Step();
  EXPECT_FLOAT_EQ(treatfall.MoveHorizontal()->ReadValue<float>(), 0.0f);
  keyboard().Set("a", 0.0f);
  pad->Set("dpad/right", 1.0f);
  Step();
  EXPECT_FLOAT_EQ(treatfall.MoveHorizontal()->ReadValue<float>(), 1.0f) << "the d-pad steers";
}

TEST_F(BoundControls, TheDefaultsAreTheKeysAndButtonsTheGameAlwaysHad) {
  // Nothing has been written to the store, so the actions are built from the default table.
  Controls controls;
  controls.Enable();
  Step();
  auto treatfall = controls.Treatfall();
  EXPECT_TRUE(Performs(&keyboard(), "space", treatfall.Jump()));
  EXPECT_TRUE(Performs(&keyboard(), "leftShift", treatfall.UseWipe()));
  EXPECT_TRUE(Performs(&keyboard(), "escape", treatfall.PauseGame()));
  EXPECT_TRUE(Performs(pad, "buttonSouth", treatfall.Jump()));
  EXPECT_TRUE(Performs(pad, "rightShoulder", treatfall.UseWipe()));
  EXPECT_TRUE(Performs(pad, "start", treatfall.PauseGame()));
  // Escape is there once: one binding of PauseGame to it.
  int escapes = 0;
  // Pause's default key is Escape, and Escape also pauses whatever the table says. If both sources
  // added a binding, the path would be counted twice.
  for (const auto& b : treatfall.PauseGame()->bindings()) escapes += b.path == "<Keyboard>/escape" ? 1 : 0;
  EXPECT_EQ(escapes, 1);
}

}  // namespace
}  // namespace sparkbot::test
