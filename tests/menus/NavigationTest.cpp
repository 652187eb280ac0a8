// The main menu's pages: each forward button opens its page with navigation on the page's
// first control, the back key steps back (the tilt pages and the reset confirmation to the
// settings, a running calibration nowhere), the menu restores normal time, and the whole menu
// works from the keyboard.
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Dropdown.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct PageCase {
  const char* name;
  std::vector<std::string> clicks;  // from the home page
  const char* page;
  const char* firstSelected;
  const char* afterBack;  // the page the back key leads to
};

class MenuPages : public MenuFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MenuPages, OpenOnTheirFirstControlAndTheBackKeyStepsBack) {
  const PageCase& c = GetParam();
  LoadMenu();
  ASSERT_EQ(ShownPages(), std::vector<std::string>{kHome});
  for (const auto& path : c.clicks) Click(path);
  EXPECT_EQ(ShownPages(), std::vector<std::string>{c.page}) << "one page at a time";
  EXPECT_EQ(SelectedPath(), c.firstSelected);

  Escape();
  EXPECT_EQ(ShownPages(), std::vector<std::string>{c.afterBack});
  Escape();
  EXPECT_EQ(ShownPages(), std::vector<std::string>{kHome});
  EXPECT_EQ(SelectedPath(), "Canvas/MainMenuScreen/Endless");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MenuPages,
    ::testing::Values(
        PageCase{"Endless", {"Canvas/MainMenuScreen/Endless"}, kEndless, "Canvas/EndlessPage/Play", kHome},
        PageCase{"Settings", {"Canvas/MainMenuScreen/Settings"}, kOptions, "Canvas/Options/Music", kHome},
        PageCase{
            "Statistics", {"Canvas/MainMenuScreen/Statistics"}, kStats, "Canvas/StatsScreen/Back", kHome},
        PageCase{"Credits", {"Canvas/MainMenuScreen/Credits"}, kCredits, "Canvas/Credits/Back", kHome},
        PageCase{"Shop",
                 {"Canvas/MainMenuScreen/Shop"},
                 kShop,
                 "Canvas/CustomizationScreen/Content/Skins/Next",
                 kHome},
        // The control-method page is one of the pages the way home hides.
        PageCase{"Controls",
                 {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls"},
                 kControls,
                 "Canvas/Controls/Method",
                 kHome},
        // The reset confirmation goes back to the settings, and from there home.
        PageCase{"Reset",
                 {"Canvas/MainMenuScreen/Settings", "Canvas/Options/Reset"},
                 kReset,
                 "Canvas/ResetConfirmation/No",
                 kOptions}),
    [](const auto& info) { return std::string(info.param.name); });

// Each page's own back button gives the same page as the back key.
TEST_F(MenuFixture, BackButtonsLeadWhereTheKeyDoes) {
  LoadMenu();
  const struct {
    std::vector<std::string> clicks;
    std::string expected;
  } cases[] = {
      {{"Canvas/MainMenuScreen/Endless", "Canvas/EndlessPage/Back"}, kHome},
      {{"Canvas/MainMenuScreen/Statistics", "Canvas/StatsScreen/Back"}, kHome},
      {{"Canvas/MainMenuScreen/Credits", "Canvas/Credits/Back"}, kHome},
      {{"Canvas/MainMenuScreen/Shop", "Canvas/CustomizationScreen/Content/Back"}, kHome},
      {{"Canvas/MainMenuScreen/Settings", "Canvas/Options/Back"}, kHome},
      {{"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls", "Canvas/Controls/Back"}, kOptions},
      {{"Canvas/MainMenuScreen/Settings", "Canvas/Options/Reset", "Canvas/ResetConfirmation/No"}, kOptions},
  };
  for (const auto& c : cases) {
    menu->backToMainMenu();
    Frame();
    for (const auto& path : c.clicks) Click(path);
    EXPECT_EQ(ShownPages(), std::vector<std::string>{c.expected}) << c.clicks.back();
  }
}

// The tilt panels are opened by the tilt settings' own buttons; here they are shown as those
// buttons would show them, over the settings' control-method page.
class TiltPanels : public MenuFixture {
 protected:
  void SetUp() override {
    LoadMenu();
    Click("Canvas/MainMenuScreen/Settings");
    Click("Canvas/Options/Controls");
    At(kControls)->SetActive(false);
    At(kTiltConfiguration)->SetActive(true);
  }
  platform::AudioSource* ClickSound() const { return menu->menuClick.Get(); }
};

TEST_F(TiltPanels, BackFromTheTiltSettingsShowsTheSettings) {
  Escape();
  EXPECT_EQ(ShownPages(), std::vector<std::string>{kOptions});
}

TEST_F(TiltPanels, BackIsIgnoredWhileCalibratingButStillClicks) {
  At(kTiltCalibration)->SetActive(true);
  ASSERT_NE(ClickSound(), nullptr);
  ASSERT_NE(ClickSound()->Clip(), nullptr) << "the click clip is loaded";
  ASSERT_FALSE(ClickSound()->IsPlaying());
  for (int i = 0; i < 3; ++i) Escape();
  EXPECT_TRUE(ClickSound()->IsPlaying());
  EXPECT_EQ(ShownPages(), (std::vector<std::string>{kTiltConfiguration, kTiltCalibration}));
  // The page under the calibration takes no input meanwhile, so the keyboard cannot leave it.
  auto* back = At("Canvas/TiltConfiguration/Back")->GetComponent<platform::Button>();
  EXPECT_FALSE(back->IsInteractable());

  At(kTiltCalibration)->SetActive(false);  // the calibration closes itself when done
  EXPECT_TRUE(back->IsInteractable());
  Escape();
  EXPECT_EQ(ShownPages(), std::vector<std::string>{kOptions});
}

// Whichever of the two panels is open, both are hidden and the settings shown.
TEST_F(TiltPanels, BackHidesBothPanelsThatLeadToTheSettings) {
  At(kReset)->SetActive(true);
  Escape();
  EXPECT_EQ(ShownPages(), std::vector<std::string>{kOptions});
}

TEST_F(MenuFixture, BackOnTheHomePageHidesEveryOtherPage) {
  LoadMenu();
  // Pages left open by hand, as a stray button might: the key tidies them away.
  for (const char* p : {kStats, kEndless, kCredits, kControls, kShop}) At(p)->SetActive(true);
  Escape();
  EXPECT_EQ(ShownPages(), std::vector<std::string>{kHome});
  EXPECT_TRUE(menu->menuClick->IsPlaying());
}

// The key acts as it goes down, and every device's pause key is the back key.
TEST_F(MenuFixture, BackKeyOfEveryDeviceActsOnThePress) {
  LoadMenu();
  ASSERT_EQ(input->RunCommand("connect", {"XInput"}), "");
  ASSERT_EQ(input->RunCommand("connect", {"DualShock"}), "");
  Frame();
  for (const char* key :
       {"<Keyboard>/escape", "<XInputController>/start", "<DualShockGamepad>/start", "*/{Back}"}) {
    Click("Canvas/MainMenuScreen/Statistics");
    ASSERT_TRUE(Shown(kStats));
    ASSERT_EQ(input->RunCommand("press", {key}), "");
    Frame();
    EXPECT_TRUE(Shown(kHome)) << key << " stepped back before its release";
    EXPECT_FALSE(Shown(kStats)) << key;
    ASSERT_EQ(input->RunCommand("release", {key}), "");
    Frame();
    EXPECT_TRUE(Shown(kHome)) << key << ": the release does nothing more";
  }
}

// A run left slowed, frozen or mid-pause ramp hands the menu normal time.
TEST_F(MenuFixture, MenuRestoresNormalTime) {
  for (float scale : {0.0f, 0.65f, 0.3f}) {
    engine.time.timeScale = scale;
    engine.time.fixedDeltaTime = scale * 0.02f;
    LoadMenu();
    EXPECT_EQ(engine.time.timeScale, 1.0f) << scale;
    EXPECT_FLOAT_EQ(engine.time.fixedDeltaTime, 0.02f) << scale;
  }
}

// The way a keyboard or controller player goes: arrows move, submit presses.
TEST_F(MenuFixture, MenuWorksWithoutAMouse) {
  LoadMenu();
  ASSERT_EQ(SelectedPath(), "Canvas/MainMenuScreen/Endless");
  for (int i = 0; i < 3; ++i) {
    events->Navigate(platform::NavDirection::Down);
    Frame();
  }
  EXPECT_EQ(SelectedPath(), "Canvas/MainMenuScreen/Settings");
  events->Submit();
  Frame();
  ASSERT_TRUE(Shown(kOptions));
  ASSERT_EQ(SelectedPath(), "Canvas/Options/Music");
  // A move sideways steps the slider instead of leaving it.
  const float before = menu->musicSlider->Value();
  events->Navigate(platform::NavDirection::Right);
  Frame();
  EXPECT_GT(menu->musicSlider->Value(), before);
  Escape();
  ASSERT_EQ(SelectedPath(), "Canvas/MainMenuScreen/Endless") << "home again, on its first button";
  // Every button of the home page is reached by the arrows, down and back up.
  const std::vector<std::string> column = {
      "Canvas/MainMenuScreen/Endless",  "Canvas/MainMenuScreen/Platformer", "Canvas/MainMenuScreen/Shop",
      "Canvas/MainMenuScreen/Settings", "Canvas/MainMenuScreen/Statistics", "Canvas/MainMenuScreen/Online",
      "Canvas/MainMenuScreen/Credits",  "Canvas/MainMenuScreen/Quit"};
  for (std::size_t i = 1; i < column.size(); ++i) {
    events->Navigate(platform::NavDirection::Down);
    Frame();
    EXPECT_EQ(SelectedPath(), column[i]);
  }
  for (std::size_t i = column.size() - 1; i-- > 4;) {
    events->Navigate(platform::NavDirection::Up);
    Frame();
    EXPECT_EQ(SelectedPath(), column[i]);
  }
  ASSERT_EQ(SelectedPath(), "Canvas/MainMenuScreen/Statistics");
  events->Submit();
  Frame();
  EXPECT_TRUE(Shown(kStats));
}

// Walking down and back up from a page's first control visits every control of the page.
TEST_F(MenuFixture, ArrowsReachEveryControlOfEveryPage) {
  LoadMenu();
  const struct {
    std::vector<std::string> clicks;
    const char* page;
  } cases[] = {
      {{}, kHome},
      {{"Canvas/MainMenuScreen/Endless"}, kEndless},
      {{"Canvas/MainMenuScreen/Settings"}, kOptions},
      {{"Canvas/MainMenuScreen/Settings", "Canvas/Options/Controls"}, kControls},
      {{"Canvas/MainMenuScreen/Settings", "Canvas/Options/Reset"}, kReset},
      {{"Canvas/MainMenuScreen/Statistics"}, kStats},
      {{"Canvas/MainMenuScreen/Credits"}, kCredits},
      {{"Canvas/MainMenuScreen/Online"}, kOnline},
  };
  for (const auto& c : cases) {
    Escape();  // the reset confirmation steps back to the settings, the rest home
    Escape();
    for (const auto& path : c.clicks) Click(path);
    std::set<std::string> all, seen{SelectedPath()};
    for (auto* s : At(c.page)->GetComponentsInChildren<platform::Selectable>()) {
      if (s->IsInteractable()) all.insert(s->gameObject->Path());
    }
    for (auto d : {platform::NavDirection::Down, platform::NavDirection::Up}) {
      for (std::size_t i = 0; i < all.size() + 1; ++i) {
        events->Navigate(d);
        Frame();
        seen.insert(SelectedPath());
      }
    }
    EXPECT_EQ(seen, all) << c.page;
  }
}

// The name on the Online page: typed on the keyboard into the field, or picked key by key on the
// page's own keys with nothing but a pad's directions and its submit button.
TEST_F(MenuFixture, TheOnlineNameIsTypedOrPickedWithAPad) {
  prefs->WriteString(saved::kUsername, "Enter your username");  // as the reset leaves it
  LoadMenu();
  Click("Canvas/MainMenuScreen/Online");
  ASSERT_TRUE(Shown(kOnline));
  ASSERT_EQ(SelectedPath(), "Canvas/Online/Name");
  EXPECT_EQ(TextAt("Canvas/Online/Name/Text"), "enter your username");

  // With a pad: down to the keys button, open the keys, walk to a letter and take it.
  events->Navigate(platform::NavDirection::Down);
  Frame();
  ASSERT_EQ(SelectedPath(), "Canvas/Online/OpenKeys");
  events->Submit();
  Frame();
  ASSERT_TRUE(Shown("Canvas/Online/Keys"));
  ASSERT_EQ(SelectedPath(), "Canvas/Online/Keys/Key1");
  events->Navigate(platform::NavDirection::Down);  // to the row that starts with q
  Frame();
  ASSERT_EQ(SelectedPath(), "Canvas/Online/Keys/Keyq");
  events->Submit();
  Frame();
  events->Navigate(platform::NavDirection::Right);
  Frame();
  events->Submit();
  Frame();
  EXPECT_EQ(prefs->ReadString(saved::kUsername, "-"), "qw") << "the prompt gives way to the first key";
  EXPECT_EQ(TextAt("Canvas/Online/Name/Text"), "qw");
  Click("Canvas/Online/Keys/KeyErase");
  EXPECT_EQ(prefs->ReadString(saved::kUsername, "-"), "q");
  Click("Canvas/Online/Keys/Done");
  EXPECT_FALSE(Shown("Canvas/Online/Keys"));
  EXPECT_EQ(SelectedPath(), "Canvas/Online/OpenKeys");

  // On the keyboard: up to the field, start editing, type, confirm.
  events->Navigate(platform::NavDirection::Up);
  Frame();
  ASSERT_EQ(SelectedPath(), "Canvas/Online/Name");
  events->Submit();
  Frame();
  events->Backspace();
  events->TypeText("Bob Smith");
  Frame();
  events->Submit();
  Frame();
  EXPECT_EQ(prefs->ReadString(saved::kUsername, "-"), "bob smith");
  Escape();
  EXPECT_EQ(ShownPages(), std::vector<std::string>{kHome}) << "the back key leaves the Online page";
}

TEST_F(MenuFixture, ControlMethodPickIsStoredAndDamagedChoiceFallsBackToTilt) {
  prefs->WriteInt(saved::kControlMethod, 7);
  LoadMenu();
  Click("Canvas/MainMenuScreen/Settings");
  Click("Canvas/Options/Controls");
  auto* dropdown = At("Canvas/Controls/Method")->GetComponent<platform::Dropdown>();
  EXPECT_EQ(prefs->ReadInt(saved::kControlMethod, -1), 0);
  EXPECT_EQ(dropdown->Value(), 0);
  EXPECT_EQ(TextAt("Canvas/Controls/Method/Label"), "Tilt");
  EXPECT_EQ(LogCount("\"controlMethod\" of 7 is out of range"), 1);

  SetValue("Canvas/Controls/Method", "D-pad");
  EXPECT_EQ(prefs->ReadInt(saved::kControlMethod, -1), 2);
  Click("Canvas/Controls/Back");
  Click("Canvas/Options/Controls");
  EXPECT_EQ(dropdown->Value(), 2) << "the page shows the stored choice again";
}

TEST_F(MenuFixture, QuitAndTheCreditsLinkReachTheApplication) {
  LoadMenu();
  Click("Canvas/MainMenuScreen/Credits");
  Click("Canvas/Credits/Website");
  EXPECT_EQ(app->openedURLs, std::vector<std::string>{"https://sparkbot.example"});
  Escape();
  Click("Canvas/MainMenuScreen/Quit");
  EXPECT_TRUE(app->quitRequested);
}

}  // namespace
}  // namespace sparkbot::test
