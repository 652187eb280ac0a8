// Muting the whole game: the M key, a controller's top button and the settings page's sound
// button turn the master group off and on, the choice is stored and holds in the next scene and
// over a reset of the saved data, and an "m" typed into a name mutes nothing.
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/ui/RectTransform.h"
#include "saved/SoundMute.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

class SoundMuteTest : public MenuFixture {
 protected:
  float MasterDb() const {
    return engine.Service<platform::AudioMixer>()->GroupVolumeDb(platform::AudioGroup::Master);
  }
  bool Stored() const { return prefs->ReadInt(saved::kMuted, 0) != 0; }
};

struct MuteControlCase {
  const char* name;
  const char* pad;  // a controller to plug in first, or null
  const char* path;
};

class MuteControls : public SoundMuteTest, public ::testing::WithParamInterface<MuteControlCase> {};

TEST_P(MuteControls, ToggleEverySoundAndTheChoiceHoldsInTheNextScene) {
  const MuteControlCase& c = GetParam();
  LoadMenu();
  if (c.pad != nullptr) {
    ASSERT_EQ(input->RunCommand("connect", {c.pad}), "");
  }
  ASSERT_EQ(MasterDb(), 0.0f);
  Tap(c.path);
  EXPECT_EQ(MasterDb(), -80.0f);
  EXPECT_TRUE(Stored());
  const float music = engine.Service<platform::AudioMixer>()->GroupVolumeDb(platform::AudioGroup::Music);
  ASSERT_TRUE(engine.LoadSceneNow("Endless"));
  Frames(2);
  EXPECT_EQ(MasterDb(), -80.0f) << "the next scene starts muted";
  EXPECT_EQ(engine.Service<platform::AudioMixer>()->GroupVolumeDb(platform::AudioGroup::Music), music)
      << "the music's own level is left alone";
  Tap(c.path);
  EXPECT_EQ(MasterDb(), 0.0f);
  EXPECT_FALSE(Stored());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, MuteControls,
    ::testing::Values(MuteControlCase{"MKey", nullptr, "<Keyboard>/m"},
                      MuteControlCase{"XInputTopButton", "XInput", "<Gamepad>/buttonNorth"},
                      MuteControlCase{"DualShockTriangle", "DualShock", "<Gamepad>/buttonNorth"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundMuteTest, TheSettingsButtonTogglesAndSaysWhereItStands) {
  LoadMenu();
  Click("Canvas/MainMenuScreen/Settings");
  Click("Canvas/Options/Display");
  EXPECT_EQ(TextAt("Canvas/Display/Sound/Text"), "Sound on");
  Click("Canvas/Display/Sound");
  EXPECT_EQ(MasterDb(), -80.0f);
  EXPECT_EQ(TextAt("Canvas/Display/Sound/Text"), "Sound off");
  Tap("<Keyboard>/m");
  EXPECT_EQ(TextAt("Canvas/Display/Sound/Text"), "Sound on") << "the key changed it under the page";
  Click("Canvas/Display/Sound");
  Click("Canvas/Display/Back");
  ASSERT_TRUE(Stored());
  // Kept over a reset of the saved data, like the other settings.
  Click("Canvas/Options/Reset");
  Click("Canvas/ResetConfirmation/Yes");
  Seconds(2);
  EXPECT_TRUE(Stored());
}

TEST_F(SoundMuteTest, AnMTypedIntoANameIsALetter) {
  LoadMenu();
  Click("Canvas/MainMenuScreen/Online");
  const platform::Rect r = platform::ResolveUiNode(At("Canvas/Online/Name")).PixelRect();
  events->PointerDown({r.x + r.width / 2, r.y + r.height / 2});
  events->PointerUp({r.x + r.width / 2, r.y + r.height / 2});
  Frame();
  ASSERT_TRUE(events->WantsTextInput());
  Tap("<Keyboard>/m");
  EXPECT_EQ(MasterDb(), 0.0f);
  EXPECT_FALSE(Stored());
}

}  // namespace
}  // namespace sparkbot::test
