// The keys-and-buttons page as a player meets it: a chosen key or pad button waits for the next
// press and is stored, one another action has is refused with that action's name, Escape cancels
// the wait without leaving the page, "Reset to defaults" brings every default back, and a bad
// stored list shows the defaults.
#include <string>

#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

constexpr const char* kPage = "Canvas/Bindings";

class BindingsPageTest : public MenuFixture {
 protected:
  void OpenPage() {
    LoadMenu();
    Click("Canvas/MainMenuScreen/Settings");
    Click("Canvas/Options/Controls");
    Click("Canvas/Controls/Bindings");
    ASSERT_TRUE(Shown(kPage));
  }
  std::string Shows(const std::string& row, const char* column) const {
    return TextAt(std::string(kPage) + "/" + row + "/" + column + "/Text");
  }
  std::string Status() const { return TextAt(std::string(kPage) + "/Status"); }
  // Chooses a row's key or pad button, then presses `control`.
  void Rebind(const std::string& row, const char* column, const std::string& control) {
    Click(std::string(kPage) + "/" + row + "/" + column);
    Tap(control);
  }
};

TEST_F(BindingsPageTest, EachRowShowsTheDefaultKeyAndPadButton) {
  OpenPage();
  const struct {
    const char* row;
    const char* key;
    const char* pad;
  } rows[] = {{"MoveLeft", "A", "D-pad left"},
              {"MoveRight", "D", "D-pad right"},
              {"Jump", "Space", "A"},
              {"Wipe", "Left Shift", "RB"},
              {"Pause", "Escape", "Menu"}};
  for (const auto& r : rows) {
    EXPECT_EQ(Shows(r.row, "Key"), r.key) << r.row;
    EXPECT_EQ(Shows(r.row, "Pad"), r.pad) << r.row;
  }
}

TEST_F(BindingsPageTest, AChosenKeyOrButtonIsStoredAndATakenOneIsRefusedByName) {
  OpenPage();
  struct Step {
    const char* row;
    const char* column;
    const char* press;
    const char* status;
    const char* shown;  // the row's label afterwards
  };
  const Step steps[] = {
      {"Jump", "Key", "<Keyboard>/k", "Jump is now on K", "K"},
      {"Jump", "Key", "<Keyboard>/a", "A is taken by Move left", "K"},
      {"Wipe", "Key", "<Keyboard>/space", "Wipe is now on Space", "Space"},
      {"Wipe", "Key", "<Keyboard>/m", "The game keeps M for itself", "Space"},
      {"MoveLeft", "Key", "<Keyboard>/escape", "Nothing changed", "A"},
      {"Pause", "Pad", "<Gamepad>/buttonWest", "Pause is now on X", "X"},
      {"Jump", "Pad", "<Gamepad>/buttonWest", "X is taken by Pause", "A"},
  };
  ASSERT_EQ(input->RunCommand("connect", {"XInput"}), "");
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.row) + " " + s.press);
    Rebind(s.row, s.column, s.press);
    EXPECT_EQ(Status(), s.status);
    EXPECT_EQ(Shows(s.row, s.column), s.shown);
    EXPECT_TRUE(Shown(kPage)) << "Escape cancels the wait, not the page";
  }
  EXPECT_EQ(prefs->ReadString(saved::kKeyBindings), "left=a,right=d,jump=k,wipe=space,pause=escape");
  EXPECT_EQ(prefs->ReadString(saved::kPadBindings),
            "left=dpad/left,right=dpad/right,jump=buttonSouth,wipe=rightShoulder,pause=buttonWest");
}

TEST_F(BindingsPageTest, TheKeyThatChoseDoesNotCountAndTheWaitHoldsTheFocus) {
  OpenPage();
  // Chosen with Enter: Enter still held is not the answer, and does not choose again.
  ASSERT_EQ(SelectedPath(), std::string(kPage) + "/MoveLeft/Key");
  ASSERT_EQ(input->RunCommand("press", {"<Keyboard>/enter"}), "");
  events->Submit();
  Frame();
  EXPECT_EQ(Status(), "Press a key for Move left. Escape cancels.");
  EXPECT_EQ(SelectedPath(), "<nothing selected>");
  ASSERT_EQ(input->RunCommand("release", {"<Keyboard>/enter"}), "");
  Frame();
  Tap("<Keyboard>/j");
  EXPECT_EQ(Status(), "Move left is now on J");
  EXPECT_EQ(SelectedPath(), std::string(kPage) + "/MoveLeft/Key") << "the focus comes back to the row";
}

TEST_F(BindingsPageTest, ResetBringsTheDefaultsBackAndEscapeThenLeavesForTheControlsPage) {
  OpenPage();
  ASSERT_EQ(input->RunCommand("connect", {"DualShock"}), "");
  Rebind("Jump", "Key", "<Keyboard>/k");
  Rebind("Pause", "Pad", "<Gamepad>/buttonWest");
  EXPECT_EQ(Shows("Pause", "Pad"), "Square") << "named as this pad names it";
  ASSERT_TRUE(prefs->HasKey(saved::kKeyBindings));
  Click(std::string(kPage) + "/Reset");
  EXPECT_EQ(Shows("Jump", "Key"), "Space");
  EXPECT_EQ(Status(), "Back to the default keys and buttons");
  EXPECT_FALSE(prefs->HasKey(saved::kKeyBindings));
  EXPECT_FALSE(prefs->HasKey(saved::kPadBindings));
  Escape();
  EXPECT_FALSE(Shown(kPage));
  EXPECT_TRUE(Shown(kControls));
}

// The menus' back key follows a chosen pause key at once; Escape stays a way back.
TEST_F(BindingsPageTest, AChosenPauseKeyGoesBackInTheMenusAtOnce) {
  OpenPage();
  Rebind("Pause", "Key", "<Keyboard>/p");
  ASSERT_EQ(Status(), "Pause is now on P");
  Tap("<Keyboard>/p");
  EXPECT_TRUE(Shown(kControls)) << "P went back from the page";
  Tap("<Keyboard>/p");
  EXPECT_TRUE(Shown(kHome));
  Click("Canvas/MainMenuScreen/Settings");
  Escape();
  EXPECT_TRUE(Shown(kHome));
}

TEST_F(BindingsPageTest, ABadStoredListShowsTheDefaultsAndSaysSoInTheLog) {
  prefs->WriteString(saved::kKeyBindings, "left=a,right=a,jump=space,wipe=leftShift,pause=escape");
  prefs->WriteString(saved::kPadBindings,
                     "left=dpad/left,right=dpad/right,jump=buttonEast,wipe=rightShoulder,pause=start");
  OpenPage();
  EXPECT_EQ(Shows("MoveRight", "Key"), "D");
  EXPECT_EQ(Shows("Jump", "Pad"), "B") << "the good pad list is kept";
  EXPECT_TRUE(Logged("stored \"keyBindings\" cannot be read"));
  // The first change stores a good list in place of the bad one.
  Rebind("Jump", "Key", "<Keyboard>/k");
  EXPECT_EQ(prefs->ReadString(saved::kKeyBindings), "left=a,right=d,jump=k,wipe=leftShift,pause=escape");
}

}  // namespace
}  // namespace sparkbot::test
