// The words for the controls follow the device in use: the keys on a desktop, tilting on a
// phone, a controller's stick and buttons while one was used last, in the first help page, the
// tutorial's hint, the calibration and the endless page; and they change back and forth as the
// player switches.
#include <string>
#include <utility>
#include <vector>

#include "platform/input/KeyBindings.h"
#include "platform/ui/TextCatalogue.h"
#include "scenes/kit/DeviceWords.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct Words {
  const char* name;
  bool desktop;
  const char* pad;   // a controller plugged in and used before the pages open, or null
  const char* help;  // contained in the help page's body
  const char* tutorial;
  const char* calibration;
  const char* endless;  // contained in the endless page's hint
  const char* wipe;     // the tutorial's hint on the wipe bomb
  const char* platformer;
};

class DeviceWords : public MenuFixture, public ::testing::WithParamInterface<Words> {};

TEST_P(DeviceWords, NameTheControlsOfTheDevice) {
  const Words& w = GetParam();
  app->desktop = w.desktop;
  LoadMenu();
  if (w.pad != nullptr) {
    ASSERT_EQ(input->RunCommand("connect", {w.pad}), "");
  }
  // The test's clicks come from the mouse, so the controller is used after each.
  auto usePad = [&] {
    if (w.pad == nullptr) return;
    Tap("<Gamepad>/rightShoulder");  // a button that does nothing on the menu
    Frame();
  };
  Click("Canvas/MainMenuScreen/Endless");
  usePad();
  EXPECT_NE(TextAt("Canvas/EndlessPage/Hint").find(w.endless), std::string::npos)
      << TextAt("Canvas/EndlessPage/Hint");
  Escape();
  for (const char* path : {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls",
                           "Canvas/Controls/Configure", "Canvas/TiltConfiguration/Calibrate"}) {
    Click(path);
  }
  usePad();
  EXPECT_EQ(TextAt("Canvas/TiltCalibration/Panel/Hint"), w.calibration);
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frame();
  EXPECT_NE(TextAt("Canvas/FirstTimeScreen/Body").find(w.help), std::string::npos)
      << TextAt("Canvas/FirstTimeScreen/Body");
  EXPECT_EQ(TextAt("Canvas/TutorialHints/TiltAnimation/Text"), w.tutorial);
  EXPECT_EQ(TextAt("Canvas/TutorialHints/TutorialText3/Text"), w.wipe);
  ASSERT_TRUE(engine.LoadSceneNow("Platformer"));
  Frame();
  EXPECT_EQ(TextAt("Canvas/Hud/Hint"), w.platformer);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceWords,
    ::testing::Values(
        Words{"Phone", false, nullptr, "Tilt to steer", "Tilt your phone to move",
              "Hold the device as you play", "Tap the round buttons",
              "Press the wipe button to clear the screen", "Touch the screen to jump"},
        Words{"Desktop", true, nullptr, "arrow keys", "Arrow keys to move",
              "Keep off the keys while it counts", "Space jumps", "Press Left Shift to clear the screen",
              "A / D run    Space jump    Esc pause\nor touch the screen to jump"},
        Words{"XInputPad", true, "XInput", "left stick; A jumps", "Left stick to move",
              "Keep off the stick while it counts", "A jumps, RB wipes", "Press RB to clear the screen",
              "Left stick run    A jump    Menu pause"},
        Words{"DualShockPad", true, "DualShock", "left stick; Cross jumps", "Left stick to move",
              "Keep off the stick while it counts", "Cross jumps, R1 wipes", "Press R1 to clear the screen",
              "Left stick run    Cross jump    Options pause"},
        Words{"OtherPad", true, "Other", "the bottom button jumps", "Left stick to move",
              "Keep off the stick while it counts", "the right shoulder wipes",
              "The right shoulder clears the screen", "Left stick run    Bottom button jump    Start pause"},
        // A controller on a phone is named as on a desktop.
        Words{"PadOnAPhone", false, "XInput", "A jumps", "Left stick to move",
              "Keep off the stick while it counts", "A jumps, RB wipes", "Press RB to clear the screen",
              "Left stick run    A jump    Menu pause"}),
    [](const ::testing::TestParamInfo<Words>& info) { return std::string(info.param.name); });

// Keys and buttons the player chose are the ones the help, the hints and the endless page name,
// on an open page too; the defaults keep the words above.
TEST_F(MenuFixture, DeviceWordsNameTheChosenKeysAndButtons) {
  app->desktop = true;
  LoadMenu();
  Click("Canvas/MainMenuScreen/Endless");
  EXPECT_EQ(TextAt("Canvas/EndlessPage/Hint"), "Arrows or A/D tilt the robot\nSpace jumps, Left Shift wipes");
  prefs->WriteString(saved::kKeyBindings, "left=j,right=l,jump=upArrow,wipe=u,pause=p");
  Frame();
  EXPECT_EQ(TextAt("Canvas/EndlessPage/Hint"), "Arrows or J/L tilt the robot\nUp jumps, U wipes");

  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frame();
  EXPECT_NE(TextAt("Canvas/FirstTimeScreen/Body").find("arrow keys or J and L; Up jumps."), std::string::npos)
      << TextAt("Canvas/FirstTimeScreen/Body");
  EXPECT_EQ(TextAt("Canvas/TutorialHints/TutorialText3/Text"), "Press U to clear the screen");
  ASSERT_TRUE(engine.LoadSceneNow("Platformer"));
  Frame();
  EXPECT_EQ(TextAt("Canvas/Hud/Hint"), "J / L run    Up jump    Esc pause\nor touch the screen to jump");
  prefs->WriteString(saved::kKeyBindings, "left=a,right=d,jump=space,wipe=leftShift,pause=p");
  Frame();
  EXPECT_EQ(TextAt("Canvas/Hud/Hint"), "A / D run    Space jump    Esc pause\nor touch the screen to jump")
      << "Escape pauses whatever the pause key";
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frame();

  // A pad with its own buttons chosen, named as that pad names them.
  prefs->WriteString(saved::kPadBindings,
                     "left=dpad/left,right=dpad/right,jump=buttonWest,wipe=leftShoulder,pause=start");
  ASSERT_EQ(input->RunCommand("connect", {"DualShock"}), "");
  Tap("<Gamepad>/buttonEast");
  Frame();
  EXPECT_NE(TextAt("Canvas/FirstTimeScreen/Body").find("left stick; Square jumps."), std::string::npos)
      << TextAt("Canvas/FirstTimeScreen/Body");
  ASSERT_TRUE(engine.LoadSceneNow("Platformer"));
  Frame();
  EXPECT_EQ(TextAt("Canvas/Hud/Hint"), "Left stick run    Square jump    Options pause");
}

// On an open page the words change with the device: the stick pushed names the controller, a key
// names the keys again, and a controller unplugged leaves the device's own words.
TEST_F(MenuFixture, DeviceWordsSwitchWithTheDeviceInUse) {
  app->desktop = true;
  LoadMenu();
  ASSERT_EQ(input->RunCommand("connect", {"XInput"}), "");
  Click("Canvas/MainMenuScreen/Endless");
  const std::string hint = "Canvas/EndlessPage/Hint";
  ASSERT_NE(TextAt(hint).find("Space jumps"), std::string::npos) << "plugging in is not using";

  ASSERT_EQ(input->RunCommand("set", {"<Gamepad>/leftStick/x", "0.3"}), "");
  Frame();
  EXPECT_NE(TextAt(hint).find("Space jumps"), std::string::npos) << "a stick barely moved is not a use";
  ASSERT_EQ(input->RunCommand("set", {"<Gamepad>/leftStick/x", "0.9"}), "");
  Frame();
  Frame();
  EXPECT_NE(TextAt(hint).find("A jumps"), std::string::npos) << TextAt(hint);
  ASSERT_EQ(input->RunCommand("set", {"<Gamepad>/leftStick/x", "0"}), "");

  Tap("<Keyboard>/leftShift");
  Frame();
  EXPECT_NE(TextAt(hint).find("Space jumps"), std::string::npos) << TextAt(hint);

  Tap("<Gamepad>/rightShoulder");
  Frame();
  ASSERT_NE(TextAt(hint).find("A jumps"), std::string::npos);
  ASSERT_EQ(input->RunCommand("disconnect", {"XInputController"}), "");
  Frames(2);
  EXPECT_NE(TextAt(hint).find("Space jumps"), std::string::npos) << TextAt(hint);
}

// A key has one name in each language: the sentences naming the keys call each key what the
// bindings page calls it, for the default keys and for chosen ones.
TEST_F(MenuFixture, EachLanguageNamesAKeyOneWay) {
  using platform::GameAction;
  using ui::DeviceWords;
  app->desktop = true;
  const std::pair<const char * DeviceWords::*, std::vector<GameAction>> sentences[] = {
      {&DeviceWords::steer, {GameAction::MoveLeft, GameAction::MoveRight, GameAction::Jump}},
      {&DeviceWords::endlessHint,
       {GameAction::MoveLeft, GameAction::MoveRight, GameAction::Jump, GameAction::Wipe}},
      {&DeviceWords::wipeHint, {GameAction::Wipe}},
      {&DeviceWords::platformerHint, {GameAction::MoveLeft, GameAction::MoveRight, GameAction::Jump}},
  };
  for (const char* keys : {"", "left=j,right=l,jump=enter,wipe=rightShift,pause=p",
                           "left=leftArrow,right=rightArrow,jump=leftShift,wipe=space,pause=escape"}) {
    SCOPED_TRACE(keys);
    prefs->WriteString(saved::kKeyBindings, keys);
    LoadMenu();
    for (const char* path :
         {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls", "Canvas/Controls/Bindings"})
      Click(path);
    auto* catalogue = engine.Service<platform::TextCatalogue>();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_GT(catalogue->Languages().size(), 1u);
    for (const auto& language : catalogue->Languages()) {
      auto shown = [&](const std::string& english) {
        return catalogue->Lookup(language.code, english).value_or(english);
      };
      for (const auto& [field, actions] : sentences) {
        const std::string sentence = shown(ui::WordsText(engine, ui::WordsDevice::Keys, field));
        for (GameAction a : actions) {
          const std::string key =
              shown(TextAt(std::string("Canvas/Bindings/") + platform::ActionObjectName(a) + "/Key/Text"));
          EXPECT_NE(sentence.find(key), std::string::npos)
              << language.code << ": \"" << sentence << "\" does not name " << key;
        }
      }
    }
  }
}

}  // namespace
}  // namespace sparkbot::test
