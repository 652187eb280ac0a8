// The main menu scene's home page and the pages it opens, built from the UI kit.
#include "scenes/mainmenu/MainMenuScreen.h"

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cosmetics/CosmeticManager.h"
#include "keys/Keys.h"
#include "menus/EnableScreentimeout.h"
#include "menus/LinkUrl.h"
#include "menus/MainMenu.h"
#include "menus/PlayEndless.h"
#include "menus/SafeAreaDetection.h"
#include "menus/SafeAreaPanel.h"
#include "online/AchievementManager.h"
#include "online/PlayGamesLeaderboard.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platformer/PlayPlatformer.h"
#include "player/ControlsSelector.h"
#include "player/SetControlsMethod.h"
#include "run/Highscore.h"
#include "run/Money.h"
#include "saved/ApplySettings.h"
#include "saved/FrameRate.h"
#include "saved/LoadingScreenShitInTheStartYouKnow.h"
#include "saved/ResetSaveStore.h"
#include "saved/SoundMute.h"
#include "saved/StartCounter.h"
#include "saved/Statistics.h"
#include "saved/debugStuff.h"
#include "scenes/kit/BoardParts.h"
#include "scenes/kit/DeviceWords.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/LanguageChoice.h"
#include "scenes/kit/SceneParts.h"
#include "scenes/kit/SettingsWiring.h"
#include "scenes/kit/TiltPages.h"
#include "scenes/mainmenu/BindingsPage.h"
#include "scenes/mainmenu/OnlinePage.h"
#include "scenes/mainmenu/ShopPage.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using ui::kLabel;
using ui::kShade;
using ui::kTitle;

// The address the credits page's button opens.
constexpr const char* kWebsite = "https://sparkbot.example";

// Fills the settings sliders from the stored settings whenever the page opens. A stored value
// outside a slider's range is shown at the nearest end, and the log says so.
class FillSettingsSliders : public platform::Component {
 public:
  struct Entry {
    platform::Ref<platform::Slider> slider;
    const char* key;
    float fallback;
  };
  std::vector<Entry> entries;

  void OnActivated() override {
    auto& prefs = engine().prefs();
    for (const Entry& e : entries) {
      platform::Slider* s = e.slider.Get();
      if (s == nullptr) continue;
      const float v = prefs.ReadFloat(e.key, e.fallback);
      if (!(v >= s->MinValue() && v <= s->MaxValue()) &&
          !(v == saved::kStoredSilence && s->MinValue() == saved::kSliderSilence)) {
        engine().log.Write(std::string("stored \"") + e.key + "\" of " + std::to_string(v) +
                           " is outside its slider; shown at the nearest end");
      }
      // Not a number: the slider refuses it and keeps its place; show the default instead.
      s->SetValue(v == v ? v : e.fallback);
    }
  }
  const char* TypeName() const override { return "FillSettingsSliders"; }
};

// A stored control method outside the drop-down's entries falls back to tilt, the default,
// before the selector reads it.
class ControlMethodGuard : public platform::Component {
 public:
  static constexpr int kMethods = 3;
  void OnActivated() override {
    auto& prefs = engine().prefs();
    const int m = prefs.ReadInt(saved::kControlMethod, 0);
    if (m >= 0 && m < kMethods) return;
    engine().log.Write("stored \"controlMethod\" of " + std::to_string(m) +
                       " is out of range; tilt is chosen");
    prefs.WriteInt(saved::kControlMethod, 0);
  }
  const char* TypeName() const override { return "ControlMethodGuard"; }
};

// The settings page's sound button says where it stands; the M key may change it meanwhile.
class SoundButtonLabel : public platform::GameScript {
 public:
  void OnFrame() override {
    const int changes = SoundMute::Changes();
    if (changes == seen_) return;
    seen_ = changes;
    if (platform::GameObject* label = gameObject->FindChild("Text"))
      label->GetComponent<platform::Text>()->text = SoundMute::Muted() ? "Sound off" : "Sound on";
  }
  const char* TypeName() const override { return "SoundButtonLabel"; }

 private:
  int seen_ = -1;
};

// The home page's robot wears the equipped skin, read from the store each time the page shows,
// as every other picture of the robot does: after the shop it is the skin just equipped.
class EquippedSkinPicture : public platform::GameScript {
 public:
  platform::Ref<CosmeticManager> skins;

  void OnActivated() override { applied_ = Apply(); }
  // The catalogue loads at its own first frame, after the page's first activation.
  void OnFrame() override {
    if (!applied_) applied_ = Apply();
  }
  const char* TypeName() const override { return "EquippedSkinPicture"; }

 private:
  bool Apply() {
    const CosmeticManager* m = skins.Get();
    auto* image = GetComponent<platform::Image>();
    if (m == nullptr || image == nullptr || m->Cosmetics().empty()) return false;
    if (std::shared_ptr<CosmeticItem> item = m->Equipped(saved::kSkinType); item && item->Icon)
      image->sprite = item->Icon->name;
    return true;
  }
  bool applied_ = false;
};

// The display page's frame-rate display button says whether the display shows.
class FrameRateShownLabel : public platform::GameScript {
 public:
  void OnActivated() override { Show(); }
  void Show() {
    if (platform::GameObject* label = gameObject->FindChild("Text"))
      label->GetComponent<platform::Text>()->text =
          saved::ShowFrameRate(engine().prefs()) ? "Frame rate shown" : "Frame rate hidden";
  }
  const char* TypeName() const override { return "FrameRateShownLabel"; }
};

// The frame-rate list takes the stored choice each time the page opens.
class FrameRateChoice : public platform::GameScript {
 public:
  platform::Ref<platform::Dropdown> list;
  void OnActivated() override {
    platform::Dropdown* d = list.Get();
    if (d == nullptr) return;
    const int stored = saved::StoredFrameRate(engine().prefs());
    for (int i = 0; i < static_cast<int>(std::size(saved::kFrameRates)); ++i) {
      if (saved::kFrameRates[i] == stored) d->SetValueWithoutNotify(i);
    }
  }
  const char* TypeName() const override { return "FrameRateChoice"; }
};

using ui::SelectFirst;

// A panel that keeps clicks from falling through to the page under it.
GameObject* Panel(Engine& engine, GameObject* parent, const std::string& name, platform::Vec2 size) {
  return ui::BlockingPanel(engine, parent, name, size)->gameObject;
}

// The centre of a panel `height` tall whose top edge stays below the logo's lower edge, 570
// units from the canvas's top, so no part of the logo shows over it.
float UnderTheLogo(float height) {
  return 960 - 590 - height / 2;
}

// A panel under the logo, for the pages that leave it in view.
GameObject* LowerPanel(Engine& engine, GameObject* parent, const std::string& name, float height) {
  GameObject* panel = Panel(engine, parent, name, {900, height});
  panel->GetComponent<platform::RectTransform>()->anchoredPosition = {0, UnderTheLogo(height)};
  return panel;
}

// A wide button on a centred panel, at a height from the panel's centre.
platform::Button* PanelButton(Engine& engine, GameObject* parent, const std::string& name,
                              const std::string& label, float x, float y, float width = 620.0f,
                              float height = 150.0f) {
  return ui::WideButton(engine, parent, name, label, ui::Centered(x, y, width, height),
                        height < 150.0f ? 56.0f : 64.0f);
}

// A button of the home page's lower half, at a height from the bottom.
platform::Button* HomeButton(Engine& engine, GameObject* parent, const std::string& name,
                             const std::string& label, float x, float y, float width, float height = 150.0f,
                             float fontSize = 60.0f) {
  return ui::WideButton(engine, parent, name, label, ui::FromBottom(x, y, width, height), fontSize);
}

using ui::Title;

// A drop-down list on a wide button: its caption in the buttons' ink, its open list light words
// on the pages' dark ink with the picked row lit as the focus is. A click or a touch on the
// button opens the list.
platform::Dropdown* ListBox(Engine& engine, GameObject* parent, const std::string& name,
                            const ui::Place& place, float captionSize, float itemSize) {
  platform::Image* img = ui::AddImage(engine, parent, name, "button_wide", place);
  img->type = platform::ImageType::Sliced;
  img->border = {64, 0, 64, 0};
  img->raycastTarget = true;
  auto* list = img->gameObject->AddComponent<platform::Dropdown>();
  list->captionText = ui::AddText(engine, img->gameObject, "Label", "", ui::Stretch(), captionSize, ui::kInk,
                                  platform::TextAlignment::MiddleCenter, true);
  list->listSprite = "";
  list->listColor = Color{0.1f, 0.08f, 0.22f, 1.0f};
  list->itemTextColor = Color::White();
  list->itemHighlightColor = Color{0.49f, 0.94f, 1.0f, 0.35f};
  list->itemFontSize = itemSize;
  list->itemPadding = 48.0f;
  return list;
}

// A menu operation on a button's click list.
template <void (MainMenu::*Op)()>
void On(platform::Button* button, MainMenu* menu) {
  button->onClick.Subscribe<Op>(menu);
}

// A full-screen page: a stretched rect whose content is laid out by the caller.
GameObject* Page(Engine& engine, GameObject* canvas, const std::string& name) {
  return ui::AddRect(engine, canvas, name, ui::Stretch());
}

GameObject* AddHomePage(Engine& engine, GameObject* canvas, MainMenu* menu, GameObject* shop) {
  GameObject* page = Page(engine, canvas, "MainMenuScreen");
  // The robot belongs to the home page: the pages under the logo would have its antenna poke
  // out over their top edge.
  platform::Image* robot = ui::AddImage(engine, page, "Robot", "idle", ui::Centered(0, 220, 340, 340));
  if (GameObject* skins = engine.FindWithTag("SkinManager"))
    robot->gameObject->AddComponent<EquippedSkinPicture>()->skins = skins->GetComponent<CosmeticManager>();
  platform::Button* play = HomeButton(engine, page, "Endless", "Play", 0, 900, 640, 160, 80.0f);
  On<&MainMenu::ClickEndless>(play, menu);
  // What the player has to show for the runs so far: the coins and the best score, along the
  // top edge above the logo, where the grown button column cannot reach them.
  ui::AddImage(engine, page, "CoinIcon", "coin", ui::FromTop(-430, -90, 64, 64));
  platform::Text* coins = ui::AddText(engine, page, "Coins", "0", ui::FromTop(-250, -90, 280, 80), 56.0f,
                                      ui::kTitle, platform::TextAlignment::MiddleLeft, true);
  coins->gameObject->AddComponent<Money>();
  platform::Text* best = ui::AddText(engine, page, "Highscore", "", ui::FromTop(260, -90, 440, 80), 52.0f,
                                     ui::kTitle, platform::TextAlignment::MiddleRight, true);
  auto* highscore = best->gameObject->AddComponent<Highscore>();
  highscore->text = best;
  highscore->InGame = false;
  // One column: navigation goes to the nearest control in line, so a button set off to the
  // side of a wide one would be skipped by the arrow keys.
  // Seven buttons under Play, spaced to stay clear of the coin and best-score line at the bottom.
  float y = 748;
  auto next = [&](const char* name, const char* label) {
    platform::Button* b = HomeButton(engine, page, name, label, 0, y, 560, 86, 48.0f);
    y -= 94;
    return b;
  };
  platform::Button* platformer = next("Platformer", "Platformer");
  auto* hop = platformer->gameObject->AddComponent<PlayPlatformer>();
  platformer->onClick.Subscribe<&PlayPlatformer::Play>(hop);
  platform::Button* open = next("Shop", "Shop");
  On<&MainMenu::OpenSkins>(open, menu);
  BindShopOpenButton(shop, open);
  On<&MainMenu::Settings>(next("Settings", "Settings"), menu);
  On<&MainMenu::Statistics>(next("Statistics", "Statistics"), menu);
  next("Online", "Online");
  next("Credits", "Credits");
  On<&MainMenu::QuitYes>(next("Quit", "Quit"), menu);
  SelectFirst(page, play);
  return page;
}

// The games service's two buttons on either side of the home page's robot: sign-in (or
// achievements) and, once signed in, the leaderboards; with the script that signs in before
// the menu's first frame and sets them by the result.
PlayGamesManager* AddPlayGames(Engine& engine, GameObject* canvas, GameObject* home) {
  platform::Button* button =
      ui::AddButton(engine, home, "PlayGames", "button_round", ui::FromBottom(-290, 1180, 130, 130));
  platform::Image* picture =
      ui::AddImage(engine, button->gameObject, "Icon", "icon_signin", ui::Centered(0, 4, 84, 84));
  platform::Button* leaderboards = ui::RoundButton(engine, home, "Leaderboards", "icon_leaderboards",
                                                   ui::FromBottom(290, 1180, 130, 130), {84, 84});
  leaderboards->gameObject->SetActive(false);
  auto* manager = engine.CreateObject("PlayGamesManager", canvas)->AddComponent<PlayGamesManager>();
  manager->playGamesButton = button;
  manager->playGamesButtonPanel = picture;
  manager->playGamesLogo = "icon_signin";
  manager->achievementsIcon = "icon_achievements";
  manager->leaderboardsButton = leaderboards->gameObject;
  return manager;
}

// The games service's highscore board: the top ten with their scores, the upload of a stored
// best the board is behind on, and the service's own screen of every board.
GameObject* AddLeaderboardsPage(Engine& engine, GameObject* canvas, MainMenu* menu,
                                PlayGamesManager* manager) {
  constexpr int kRows = 10;
  GameObject* page = LowerPanel(engine, canvas, "LeaderboardsPage", 1220);
  Title(engine, page, "Leaderboard", 495);
  auto* board = page->AddComponent<PlayGamesLeaderboard>();
  ui::AddBoardRows(engine, page, {.rows = kRows, .top = 390, .step = 66, .height = 62, .fontSize = 44.0f},
                   board->leaderboardNames, board->leaderboardScores);
  ui::AddBoardNotice(engine, page, page, board->leaderboardNames, board->leaderboardScores, 0, 90, 760, 160,
                     48.0f);
  platform::Button* upload = PanelButton(engine, page, "Upload", "Upload my best", 0, -290, 620, 110);
  upload->onClick.Subscribe<&PlayGamesLeaderboard::UploadHighscore>(board);
  upload->gameObject->SetActive(false);  // shown when the board is behind the stored best
  board->uploadHighscoreButton = upload->gameObject;
  platform::Button* all = PanelButton(engine, page, "AllBoards", "All boards", 0, -410, 620, 110);
  all->onClick.Subscribe<&PlayGamesManager::ShowLeaderboardUI>(manager);
  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, -530, 620, 110);
  On<&MainMenu::backToMainMenu>(back, menu);
  SelectFirst(page, back);
  manager->playGamesLeaderboard = board;
  return page;
}

GameObject* AddEndlessPage(Engine& engine, GameObject* canvas, MainMenu* menu) {
  GameObject* page = Page(engine, canvas, "EndlessPage");
  platform::Text* best = ui::AddText(engine, page, "Highscore", "", ui::FromBottom(0, 800, 800, 90), 60.0f,
                                     ui::kTitle, platform::TextAlignment::MiddleCenter, true);
  auto* highscore = best->gameObject->AddComponent<Highscore>();
  highscore->text = best;
  highscore->InGame = false;
  platform::Button* play = HomeButton(engine, page, "Play", "Play", 0, 620, 640, 180, 80.0f);
  auto* starter = play->gameObject->AddComponent<PlayEndless>();
  play->onClick.Subscribe<&PlayEndless::Play>(starter);
  On<&MainMenu::backToMainMenu>(HomeButton(engine, page, "Back", "Back", 0, 420, 460, 140, 60.0f), menu);
  ui::FollowDeviceWords(ui::AddText(engine, page, "Hint", "", ui::FromBottom(0, 220, 1000, 160), 40.0f,
                                    Color{0.85f, 0.9f, 1.0f, 0.9f}),
                        &ui::DeviceWords::endlessHint);
  SelectFirst(page, play);
  return page;
}

struct SettingsPage {
  GameObject* page;
  platform::Button* controls;
  platform::Button* reset;
  platform::Button* display;
};

SettingsPage AddSettingsPage(Engine& engine, GameObject* canvas, MainMenu* menu) {
  GameObject* page = Panel(engine, canvas, "Options", {900, 1640});
  Title(engine, page, "Settings", 690);
  const ui::SettingsSliders sliders = ui::AddSettingsSliders(engine, page, 520, 150);
  const auto [music, sfx, graphics, renderScale, size, opacity] = sliders;
  menu->musicSlider = music;
  menu->sfxSlider = sfx;
  menu->graphicsSlider = graphics;
  menu->renderScaleSlider = renderScale;
  menu->sizeSlider = size;
  menu->opacitySlider = opacity;
  page->AddComponent<FillSettingsSliders>()->entries = {
      {graphics, saved::kPostProcessing, 1.0f},
      {music, saved::kMusicVolume, -15.0f},
      {sfx, saved::kSFXVolume, 1.0f},
      {renderScale, saved::kRenderScale, 0.5f},
      {size, saved::kUISize, 1.0f},
      {opacity, saved::kUIOpacity, 0.5f},
  };
  platform::Ref<MainMenu> owner(menu);
  ui::StoreOnLeave(page, sliders, [owner] {
    if (MainMenu* m = owner.Get()) m->SettingsSave();
  });

  // In one column with the sliders, so the arrow keys reach every control.
  platform::Button* controls = PanelButton(engine, page, "Controls", "Controls", 0, -320, 660, 100);
  // Sound on or off, the frame rate and its display.
  platform::Button* display = PanelButton(engine, page, "Display", "Screen and sound", 0, -425, 660, 100);
  platform::Button* reset = PanelButton(engine, page, "Reset", "Reset data", 0, -530, 660, 100);
  // The language every text is shown in, named in itself.
  ui::AddLanguageButton(engine, page, 0, -640, 660);
  // Leaving the page by any way stores it (the key too); the button says where it goes.
  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, -750, 660, 100);
  On<&MainMenu::SettingsSave>(back, menu);
  On<&MainMenu::backToMainMenu>(back, menu);
  SelectFirst(page, music);
  return {page, controls, reset, display};
}

// Sound on or off, the frame rate and whether it is shown: a page of the settings.
GameObject* AddDisplayPage(Engine& engine, GameObject* canvas, GameObject* settings) {
  GameObject* page = LowerPanel(engine, canvas, "Display", 1100);
  ui::AddText(engine, page, "Title", "Screen and sound", ui::Centered(0, 450, 800, 120), 72.0f, ui::kTitle,
              platform::TextAlignment::MiddleCenter, true);
  // Every sound off and on again; the M key does the same anywhere.
  platform::Button* sound = PanelButton(engine, page, "Sound", "Sound on", 0, 290, 620, 110);
  sound->onClick.Subscribe([] { SoundMute::Toggle(); }, sound);
  sound->gameObject->AddComponent<SoundButtonLabel>();

  ui::AddText(engine, page, "FrameRateLabel", "Frame rate", ui::Centered(0, 170, 700, 60), 44.0f, kLabel);
  platform::Dropdown* list = ListBox(engine, page, "FrameRate", ui::Centered(0, 85, 620, 110), 48.0f, 44.0f);
  // In the order of saved::kFrameRates.
  list->AddOptions({"VSync", "60 a second", "120 a second", "Unlimited"});
  list->onValueChanged.Subscribe(
      [](int i) {
        if (i < 0 || i >= static_cast<int>(std::size(saved::kFrameRates))) return;
        platform::Engine& e = platform::engine();
        e.prefs().WriteInt(saved::kFrameRate, saved::kFrameRates[i]);
        saved::ApplyFrameRate(e);
      },
      list);
  page->AddComponent<FrameRateChoice>()->list = list;

  platform::Button* shown = PanelButton(engine, page, "ShowFrameRate", "Frame rate shown", 0, -85, 620, 110);
  auto* shownLabel = shown->gameObject->AddComponent<FrameRateShownLabel>();
  shown->onClick.Subscribe(
      [shownLabel] {
        auto& prefs = platform::engine().prefs();
        prefs.WriteInt(saved::kShowFrameRate, saved::ShowFrameRate(prefs) ? 0 : 1);
        shownLabel->Show();
      },
      shownLabel);

  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, -430, 620, 120);
  ui::LinkPages(back, page, settings);
  SelectFirst(page, sound);
  return page;
}

using ui::TiltPages;

TiltPages AddTiltPages(Engine& engine, GameObject* canvas, MainMenu* menu) {
  TiltPages pages = ui::AddTiltPages(engine, canvas, UnderTheLogo(1200));
  On<&MainMenu::PressedBack>(pages.back, menu);
  return pages;
}

// The two layouts of the run's jump and wipe buttons, each choice with a highlight behind it, one
// under the other so the arrows reach both.
void AddLayoutChoice(Engine& engine, GameObject* page, float y) {
  ui::AddText(engine, page, "LayoutLabel", "Jump and wipe buttons", ui::Centered(0, y + 100, 700, 60), 44.0f,
              kLabel);
  auto* choice = page->AddComponent<SetControlsMethod>();
  auto option = [&](int controls, const char* name, const char* label, float at) {
    platform::Image* highlight = ui::AddImage(engine, page, std::string(name) + "Chosen", "button_wide",
                                              ui::Centered(0, at, 600, 148), Color{0.49f, 0.94f, 1.0f, 1.0f});
    highlight->type = platform::ImageType::Sliced;
    highlight->border = {64, 0, 64, 0};
    platform::Button* b = PanelButton(engine, page, name, label, 0, at, 560, 120);
    b->onClick.Subscribe([choice, controls] { choice->ChangeControls(controls); }, choice);
    return highlight->gameObject;
  };
  choice->buttonBg1 = option(1, "Stacked", "Stacked", y);
  choice->buttonBg2 = option(2, "SideBySide", "Side by side", y - 150);
}

GameObject* AddControlsPage(Engine& engine, GameObject* canvas, GameObject* settings, const TiltPages& tilt) {
  GameObject* page = LowerPanel(engine, canvas, "Controls", 1240);
  Title(engine, page, "Controls", 490);
  ui::AddText(engine, page, "MethodLabel", "Steer with", ui::Centered(0, 360, 700, 60), 44.0f, kLabel);
  platform::Dropdown* dropdown =
      ListBox(engine, page, "Method", ui::Centered(0, 270, 620, 120), 56.0f, 48.0f);
  // The endless scene's control objects stand in this order.
  dropdown->AddOptions({"Tilt", "Joystick", "D-pad"});

  platform::Button* configure = PanelButton(engine, page, "Configure", "Configure tilt", 0, 125, 620, 120);
  ui::LinkPages(configure, page, tilt.configuration);
  AddLayoutChoice(engine, page, -95);
  // The page of the keys and pad buttons (linked by the scene, which builds it).
  PanelButton(engine, page, "Bindings", "Keys and buttons", 0, -400, 620, 110);
  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, -530, 620, 110);
  ui::LinkPages(back, page, settings);
  // With another method than tilt the configure button goes, and what stood under it moves up.
  auto* shift = page->AddComponent<ui::ShiftWhileHidden>();
  shift->watched = configure->gameObject;
  shift->shift = 175.0f;
  for (const char* name :
       {"LayoutLabel", "StackedChosen", "Stacked", "SideBySideChosen", "SideBySide", "Bindings", "Back"})
    shift->below.emplace_back(page->FindChild(name)->GetComponent<platform::RectTransform>());

  page->AddComponent<ControlMethodGuard>();
  auto* selector = page->AddComponent<ControlsSelector>();
  selector->controlsDropdown = dropdown;
  selector->configureButton = configure;
  dropdown->onValueChanged.Subscribe<&ControlsSelector::SelectControlMethod>(selector);
  SelectFirst(page, dropdown);
  return page;
}

GameObject* AddResetConfirmation(Engine& engine, GameObject* canvas, MainMenu* menu, GameObject* overlay) {
  GameObject* dialog = Panel(engine, canvas, "ResetConfirmation", {860, 760});
  ui::AddText(engine, dialog, "Question", "Reset all saved data?", ui::Centered(0, 255, 760, 150), 60.0f,
              Color::White(), platform::TextAlignment::MiddleCenter, true);
  ui::AddText(engine, dialog, "Detail",
              "Coins, statistics and purchases go.\nBest score, name and settings stay.",
              ui::Centered(0, 100, 760, 110), 40.0f, kLabel);
  auto* reset = dialog->AddComponent<ResetSaveStore>();
  reset->loadingScreen = overlay;
  platform::Button* yes = PanelButton(engine, dialog, "Yes", "Reset", 0, -60, 520);
  // Red, with light words: the one choice here that throws something away.
  if (auto* img = yes->GetComponent<platform::Image>()) img->color = ui::kDanger;
  if (platform::GameObject* label = yes->gameObject->FindChild("Text"))
    label->GetComponent<platform::Text>()->color = Color::White();
  yes->onClick.Subscribe<&ResetSaveStore::Reset>(reset);
  platform::Button* no = PanelButton(engine, dialog, "No", "Keep", 0, -240, 520);
  On<&MainMenu::PressedBack>(no, menu);
  // "Keep" first: a stray press of the submit key must not wipe the saved data.
  SelectFirst(dialog, no);
  return dialog;
}

GameObject* AddStatisticsPage(Engine& engine, GameObject* canvas, MainMenu* menu) {
  GameObject* page = LowerPanel(engine, canvas, "StatsScreen", 1000);
  Title(engine, page, "Statistics", 390);
  auto* stats = page->AddComponent<::Statistics>();
  using Label = platform::Ref<platform::Text>;
  using Stats = ::Statistics;
  const struct {
    const char* name;
    const char* label;
    Label Stats::*field;
  } rows[] = {
      {"Playtime", "Time played", &Stats::playtimeCounter},
      {"Launches", "Launches", &Stats::launchesCounter},
      {"Jumps", "Jumps", &Stats::jumpCounter},
      {"Deaths", "Deaths", &Stats::deathCounter},
      {"Coins", "Coins earned", &Stats::earntCoinsCounter},
  };
  float y = 230;
  for (const auto& row : rows) {
    stats->*row.field = ui::ValueRow(engine, page, row.name, row.label, y);
    y -= 110;
  }
  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, -380);
  On<&MainMenu::backToMainMenu>(back, menu);
  SelectFirst(page, back);
  return page;
}

GameObject* AddCreditsPage(Engine& engine, GameObject* canvas, MainMenu* menu) {
  GameObject* page = LowerPanel(engine, canvas, "Credits", 1040);
  Title(engine, page, "Credits", 420);
  ui::AddText(engine, page, "Text",
              "Sparkbot\n\nGame, art and sound\nthe Sparkbot team\n\nBuilt with SDL2, OpenGL ES,\nOpenAL "
              "Soft, Box2D and SQLite",
              ui::Centered(0, 120, 780, 420), 44.0f, kLabel);
  // Where progress lives, so a player moving to another machine or backing up knows the folder.
  const std::string where = engine.prefs().Location();
  platform::Text* savedIn = ui::AddText(engine, page, "SavedIn", "Progress is kept for this session only",
                                        ui::Centered(0, -115, 860, 110), 28.0f, ui::kDim);
  if (!where.empty()) savedIn->SetLine("Progress is saved in\n{}", {where});  // a folder's name as it is
  platform::Button* site = PanelButton(engine, page, "Website", "Website", 0, -250);
  auto* link = site->gameObject->AddComponent<LinkUrl>();
  site->onClick.Subscribe([link] { link->OpenUrl(kWebsite); }, link);
  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, -405);
  On<&MainMenu::backToMainMenu>(back, menu);
  SelectFirst(page, back);
  return page;
}

GameObject* AddOverlay(Engine& engine, GameObject* canvas, const std::string& name, const std::string& text) {
  GameObject* overlay = Page(engine, canvas, name);
  ui::Shade(engine, overlay, ui::kCover);
  ui::AddText(engine, overlay, "Text", text, ui::Centered(0, 0, 900, 160), 80.0f, kTitle,
              platform::TextAlignment::MiddleCenter, true);
  return overlay;
}

platform::AudioSource* AddClick(Engine& engine, GameObject* owner) {
  auto* source =
      owner->AddComponent<platform::AudioSource>(engine.resources.Load<platform::AudioClip>("ButtonClick"));
  source->playOnAwake = false;
  source->outputAudioMixerGroup = platform::AudioGroup::SFX;
  return source;
}

// The coin debug control, reached from the debug console rather than from a button a player
// could press by accident. (The statistics' debug setters are the run console's "deaths" and
// "jumps".)
void AddDebugControls(Engine& engine) {
  GameObject* o = engine.CreateObject("Debug");
  o->AddComponent<debugStuff>();
  o->AddComponent<ResetSaveStore>();
  engine.console.Register("money", "money: fill the coin balance (main menu only)",
                          [](const std::vector<std::string>&) -> platform::Console::Result {
                            GameObject* debug = platform::engine().Find("Debug");
                            auto* reset = debug != nullptr ? debug->GetComponent<ResetSaveStore>() : nullptr;
                            if (reset == nullptr)
                              return {false, "the coin debug control is on the main menu"};
                            reset->Money();
                            return {true, "money=" + std::to_string(ResetSaveStore::kDebugMoney)};
                          });
}

}  // namespace

void BuildMainMenuScreen(Engine& engine) {
  using namespace ui;
  AddTagged<StartCounter>(engine, StartCounter::kTag);
  AddTagged<AchievementManager>(engine, "AchievementManager");
  AddTagged<PlaytimeCounter>(engine, "PlaytimeCounter");
  AddDebugControls(engine);

  GameObject* canvas = AddCanvas(engine);
  AddImage(engine, canvas, "Backdrop", "bg_backdrop", Stretch());
  AddImage(engine, canvas, "Scenery", "bg_scenery1", Stretch());
  AddImage(engine, canvas, "Shade", "", Stretch(), Color{0.02f, 0.02f, 0.08f, 0.35f});
  AddImage(engine, canvas, "Logo", "logo", FromTop(0, -420, 900, 300));

  GameObject* menuObject = engine.CreateObject("MainMenu", canvas);
  auto* menu = menuObject->AddComponent<MainMenu>();
  menu->menuClick = AddClick(engine, menuObject);

  // The shop brings the scene's two catalogues.
  const ShopPage shop = BuildShopPage(engine, canvas);
  On<&MainMenu::backToMainMenu>(shop.back, menu);
  GameObject* home = AddHomePage(engine, canvas, menu, shop.page);
  // The home page's buttons stay clear of notches; the screen may sleep again outside a run.
  home->AddComponent<SafeAreaPanel>();
  GameObject* screen = engine.CreateObject("Screen", canvas);
  screen->AddComponent<SafeAreaDetection>();
  screen->AddComponent<EnableScreentimeout>();
  GameObject* endless = AddEndlessPage(engine, canvas, menu);
  SettingsPage settings = AddSettingsPage(engine, canvas, menu);
  TiltPages tilt = AddTiltPages(engine, canvas, menu);
  GameObject* controls = AddControlsPage(engine, canvas, settings.page, tilt);
  GameObject* bindings = AddBindingsPage(engine, canvas, controls);
  ui::LinkPages(controls->FindChild("Bindings")->GetComponent<platform::Button>(), controls, bindings);
  GameObject* resetOverlay = AddOverlay(engine, canvas, "ResetScreen", "Resetting...");
  GameObject* reset = AddResetConfirmation(engine, canvas, menu, resetOverlay);
  GameObject* stats = AddStatisticsPage(engine, canvas, menu);
  GameObject* credits = AddCreditsPage(engine, canvas, menu);
  ui::LinkPages(settings.controls, settings.page, controls);
  ui::LinkPages(settings.reset, settings.page, reset);
  GameObject* display = AddDisplayPage(engine, canvas, settings.page);
  ui::LinkPages(settings.display, settings.page, display);
  ui::LinkPages(home->FindChild("Credits")->GetComponent<platform::Button>(), home, credits);
  const OnlinePage online = BuildOnlinePage(engine, canvas);
  ui::LinkPages(home->FindChild("Online")->GetComponent<platform::Button>(), home, online.page);
  On<&MainMenu::backToMainMenu>(online.back, menu);
  PlayGamesManager* playGames = AddPlayGames(engine, canvas, home);
  GameObject* leaderboards = AddLeaderboardsPage(engine, canvas, menu, playGames);
  ui::LinkPages(playGames->leaderboardsButton->GetComponent<platform::Button>(), home, leaderboards);

  menu->MainMenuScreen = home;
  menu->Endless = endless;
  menu->Options = settings.page;
  menu->Controls = controls;
  menu->Display = display;
  menu->Bindings = bindings;
  // While the page waits for a key, Escape (or the pause button) is its answer, not a way back.
  menu->backHeld = [script = platform::Ref<BindingsPage>(bindings->GetComponent<BindingsPage>())] {
    const BindingsPage* page = script.Get();
    return page != nullptr && page->Waiting();
  };
  menu->TiltConfiguration = tilt.configuration;
  menu->TiltCalibration = tilt.calibration;
  menu->ResetConfirmation = reset;
  menu->CustomizationScreen = shop.page;
  menu->StatsScreen = stats;
  menu->creditsScreen = credits;
  menu->onlineScreen = online.page;
  menu->leaderboardsScreen = leaderboards;

  // Last, so it covers every page while the catalogues load.
  GameObject* loading = AddOverlay(engine, canvas, "LoadingScreen", "Loading...");
  canvas->AddComponent<LoadingScreenShitInTheStartYouKnow>()->loadingScreen = loading;

  for (GameObject* page :
       {endless, settings.page, controls, bindings, display, tilt.configuration, tilt.calibration, reset,
        stats, credits, online.page, leaderboards, resetOverlay, loading, shop.page}) {
    page->SetActive(false);
  }
  // The stored mix and graphics settings, and a click on every button built above.
  const SceneSettings applied = BuildSoundAndSettings(engine, nullptr, nullptr);
  menu->graphicsSlider.Get()->onValueChanged.Subscribe<&ApplySettings::SetTheBloom>(applied.graphics);
}

}  // namespace sparkbot
