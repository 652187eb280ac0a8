// The "MainMenuScreen" scene: the game's home. The home page and every page it opens are
// objects of this one scene, shown and hidden by MainMenu; the launch counter, the catalogues
// the loading overlay waits for, and the launch-long achievement queue and play-time counter
// live here too.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cosmetics/CosmeticManager.h"
#include "menus/EnableScreentimeout.h"
#include "menus/LinkUrl.h"
#include "menus/MainMenu.h"
#include "menus/PlayEndless.h"
#include "menus/SafeAreaDetection.h"
#include "menus/SafeAreaPanel.h"
#include "online/AchievementManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"
#include "player/ControlsSelector.h"
#include "run/Highscore.h"
#include "saved/Keys.h"
#include "saved/LoadingScreenShitInTheStartYouKnow.h"
#include "saved/ResetSaveStore.h"
#include "saved/StartCounter.h"
#include "saved/Statistics.h"
#include "saved/debugStuff.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsWiring.h"
#include "scenes/UiBuild.h"

#if __has_include("player/TiltConfiguration.h") && __has_include("player/TiltCalibration.h")
#include "player/TiltCalibration.h"
#include "player/TiltConfiguration.h"
// Defined only when both tilt headers are present. AddTiltPages then attaches the two scripts;
// otherwise it reports scripted as false, and AddControlsPage leaves out the button that leads to
// the tilt settings.
#define SPARKBOT_HAVE_TILT_PAGES 1
#endif
#if __has_include("scenes/EndlessEffects.h")
#include "saved/ApplySettings.h"
#include "scenes/EndlessEffects.h"
// Only the effects header is tested for, yet saved/ApplySettings.h comes in with it, so the two
// have to be present together. The macro guards the last block of BuildMainMenuScreen.
#define SPARKBOT_HAVE_SOUND_AND_SETTINGS 1
#endif
#if __has_include("scenes/ShopPage.h")
#include "scenes/ShopPage.h"
// Without this the shop pointer in BuildMainMenuScreen stays null, the home page gets no Shop
// button and AddCatalogues makes both catalogues itself.
#define SPARKBOT_HAVE_SHOP_PAGE 1
#endif

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using ui::Place;

// Partly transparent, so the tilt settings stay dimly visible behind the calibration panel.
// AddOverlay uses the same colour at 0.94 to hide nearly everything.
constexpr Color kShade{0.03f, 0.02f, 0.1f, 0.72f};
constexpr Color kTitle{1.0f, 0.82f, 0.25f, 1.0f};
constexpr Color kLabel{0.88f, 0.92f, 1.0f, 1.0f};

// The address the credits page's button opens.
constexpr const char* kWebsite = "https://sparkbot.example";

// Keyboard and controller navigation start on a page's first control whenever the page opens,
// so every page works without a mouse.
class SelectOnOpen : public platform::Component {
 public:
  platform::Ref<platform::Selectable> first;

  // Writes firstSelected along with the current selection, so both point into the page just
  // opened. With no event system installed, or no control set, it returns early and the selection
  // stays where it was.
  void OnActivated() override {
    auto* events = engine().Service<platform::EventSystem>();
    platform::Selectable* s = first.Get();
    if (events == nullptr || s == nullptr) return;
    events->firstSelected = s;
    events->SetSelected(s);
  }
  const char* TypeName() const override { return "SelectOnOpen"; }
};

// Fills the settings sliders from the stored settings whenever the page opens. A stored value
// outside a slider's range is shown at the nearest end, and the log says so.
class FillSettingsSliders : public platform::Component {
 public:
  // The key is held as a bare pointer, so it has to outlive the page. The fallback serves twice:
  // as the default passed to the read, and as the value shown when the stored one is not a number.
  struct Entry {
    platform::Ref<platform::Slider> slider;
    const char* key;
    float fallback;
  };
  std::vector<Entry> entries;

  // Reads the store again at each activation, so changes that were left unsaved on the sliders are
  // replaced by the stored values the next time the page opens.
  void OnActivated() override {
    auto& prefs = engine().prefs();
    for (const Entry& e : entries) {
      platform::Slider* s = e.slider.Get();
      if (s == nullptr) continue;
      const float v = prefs.ReadFloat(e.key, e.fallback);
      // The range test is written as a negation so that a NaN, which fails every comparison,
      // counts as outside and is logged. On the music slider, -40 to 20, a stored 25 is logged and
      // -15 is not. The second test keeps a muted volume out of the log: silence is stored as
      // kStoredSilence, which stands for the slider's lowest position even where it lies outside
      // the range.
      if (!(v >= s->MinValue() && v <= s->MaxValue()) &&
          !(v == MainMenu::kStoredSilence && s->MinValue() == MainMenu::kSliderSilence)) {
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
  // Has to equal the number of options AddControlsPage gives the drop-down. With a fourth option
  // and this still at 3, a stored choice of 3 would be reset to tilt each time the page opens.
  static constexpr int kMethods = 3;
  // Accepts 0, 1 and 2. A missing key reads as 0 and passes silently, while -1 or 3 is logged and
  // replaced. The correction goes into the store itself, because the selector does its own reading
  // and would not see a value fixed only here.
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

// While the calibration panel is up, the tilt settings page under it takes no input, so
// keyboard navigation cannot leave the calibration half done either.
class LockWhileShown : public platform::Component {
 public:
  // Belongs to the tilt settings page, not to the calibration panel this component sits on. The
  // two are siblings under the canvas, so locking the group leaves the panel itself unaffected.
  platform::Ref<platform::CanvasGroup> group;
  // Activation and deactivation are a pair: showing the panel locks the page, and hiding it by
  // whatever route unlocks it again, so code that closes the panel need not remember the lock.
  void OnActivated() override { Set(false); }
  void OnDeactivated() override { Set(true); }
  const char* TypeName() const override { return "LockWhileShown"; }

 private:
  // The group is looked up at each call, and a missing one is skipped.
  void Set(bool interactable) {
    if (platform::CanvasGroup* g = group.Get()) g->interactable = interactable;
  }
};

// The selection happens when the page is activated, not here, so the control only has to exist by
// the time of this call.
void SelectFirst(GameObject* page, platform::Selectable* first) {
  page->AddComponent<SelectOnOpen>()->first = first;
}

// Returns the image rather than its object so that LowerPanel can reach the rect; the page
// builders take gameObject from it and use that as the page.
platform::Image* Panel(Engine& engine, GameObject* parent, const std::string& name, platform::Vec2 size) {
  platform::Image* img =
      ui::AddImage(engine, parent, name, "panel", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size});
  img->type = platform::ImageType::Sliced;
  // Equal borders on all four sides keep the corners at their own size while the middle stretches,
  // so one sprite serves both the 900 by 1640 settings panel and the 860 by 600 calibration panel.
  img->border = {64, 64, 64, 64};
  img->raycastTarget = true;  // the panel keeps clicks from falling through to the page under it
  return img;
}

platform::Button* WideButton(Engine& engine, GameObject* parent, const std::string& name,
                             const std::string& label, const Place& place, float fontSize = 64.0f) {
  // Shared by PanelButton and HomeButton, which differ in the anchor they measure from: the
  // parent's centre for the first, its bottom edge for the second.
  platform::Button* b = ui::AddButton(engine, parent, name, "button_wide", place, label, fontSize);
  if (auto* img = b->GetComponent<platform::Image>()) {
    img->type = platform::ImageType::Sliced;
    // Only the first and third borders are set, unlike Panel's four, so the sprite is sliced along
    // one axis and scales as a whole along the other.
    img->border = {64, 0, 64, 0};
  }
  return b;
}

// A panel under the logo, for the pages that leave it in view.
GameObject* LowerPanel(Engine& engine, GameObject* parent, const std::string& name, float height) {
  // Panel centres it, then the next step moves it. 960 is half the canvas height and 590 the
  // wanted distance of the top edge from the canvas's top. For the statistics page, 1000 high, the
  // centre lands at 960 - 590 - 500 = -130, so the top edge is at 370 above the middle, 20 units
  // under the logo, whatever the height.
  platform::Image* img = Panel(engine, parent, name, {900, height});
  // Its top edge stays below the logo's lower edge, 570 units from the canvas's top.
  img->GetComponent<platform::RectTransform>()->anchoredPosition = {0, 960 - 590 - height / 2};
  return img->gameObject;
}

// A wide button on a centred panel, at a height from the panel's centre.
platform::Button* PanelButton(Engine& engine, GameObject* parent, const std::string& name,
                              const std::string& label, float x, float y, float width = 620.0f,
                              float height = 150.0f) {
  // The label size follows the height: the default 150 gets 64, while the settings page's buttons,
  // 120 high, get 56.
  return WideButton(engine, parent, name, label, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {width, height}},
                    height < 150.0f ? 56.0f : 64.0f);
}

// A button of the home page's lower half, at a height from the bottom.
platform::Button* HomeButton(Engine& engine, GameObject* parent, const std::string& name,
                             const std::string& label, float x, float y, float width, float height = 150.0f,
                             float fontSize = 60.0f) {
  return WideButton(engine, parent, name, label, Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {x, y}, {width, height}},
                    fontSize);
}

// The height counts from the parent's centre to the middle of a box 130 high. At 690 on the
// settings panel, whose top edge is at 820, the box ends 65 units below that edge.
void Title(Engine& engine, GameObject* parent, const std::string& text, float y) {
  ui::AddText(engine, parent, "Title", text, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {800, 130}}, 96.0f,
              kTitle, platform::TextAlignment::MiddleCenter, true);
}

// A menu operation on a button's click list.
template <void (MainMenu::*Op)()>
void On(platform::Button* button, MainMenu* menu) {
  // The operation is a template argument, so only MainMenu's own functions without arguments or
  // result fit here. Handlers of other components, such as PlayEndless, subscribe to onClick
  // directly.
  button->onClick.Subscribe<Op>(menu);
}

platform::Slider* AddSlider(Engine& engine, GameObject* parent, const std::string& name,
                            const std::string& label, float y, float minValue, float maxValue) {
  return ui::AddLabelledSlider(engine, parent, name, label, y, minValue, maxValue, kLabel);
}

// A full-screen page: a stretched rect whose content is laid out by the caller.
GameObject* Page(Engine& engine, GameObject* canvas, const std::string& name) {
  return ui::AddRect(engine, canvas, name, ui::Stretch());
}

// The shop page has to be built before this when the flag is set, because its button is bound to
// that page here. With the flag off the column closes up, since positions are handed out in order
// of creation.
GameObject* AddHomePage(Engine& engine, GameObject* canvas, MainMenu* menu, bool shop) {
  GameObject* page = Page(engine, canvas, "MainMenuScreen");
  platform::Button* play = HomeButton(engine, page, "Endless", "Play", 0, 900, 640, 160, 80.0f);
  On<&MainMenu::ClickEndless>(play, menu);
  // One column: navigation goes to the nearest control in line, so a button set off to the
  // side of a wide one would be skipped by the arrow keys.
  float y = 740;
  // Holds y by reference, so the order of calls is the order on screen. Each button is 110 high
  // and the step 128, leaving gaps of 18. With the shop the centres fall at 740, 612, 484, 356 and
  // 228; without it Settings takes 740 and Quit ends at 356.
  auto next = [&](const char* name, const char* label) {
    platform::Button* b = HomeButton(engine, page, name, label, 0, y, 560, 110, 56.0f);
    y -= 128;
    return b;
  };
  if (shop) {
    platform::Button* open = next("Shop", "Shop");
    On<&MainMenu::OpenSkins>(open, menu);
#ifdef SPARKBOT_HAVE_SHOP_PAGE
    // The page is found by its object name under the canvas, so that name has to match the one
    // BuildShopPage gives it.
    BindShopOpenButton(canvas->FindChild("CustomizationScreen"), open);
#endif
  }
  On<&MainMenu::Settings>(next("Settings", "Settings"), menu);
  On<&MainMenu::Statistics>(next("Statistics", "Statistics"), menu);
  // No handler is attached here because the credits page does not exist yet. BuildMainMenuScreen
  // finds this button by its object name and links it later, so the name must not change on one
  // side only.
  next("Credits", "Credits");
  On<&MainMenu::QuitYes>(next("Quit", "Quit"), menu);
  SelectFirst(page, play);
  return page;
}

GameObject* AddEndlessPage(Engine& engine, GameObject* canvas, MainMenu* menu) {
  GameObject* page = Page(engine, canvas, "EndlessPage");
  platform::Text* best =
      ui::AddText(engine, page, "Highscore", "", Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 800}, {800, 90}},
                  60.0f, kTitle, platform::TextAlignment::MiddleCenter, true);
  // The text is created empty and handed to this component, which sits on the same object. The
  // page itself never writes a score.
  auto* highscore = best->gameObject->AddComponent<Highscore>();
  highscore->text = best;
  highscore->InGame = false;
  platform::Button* play = HomeButton(engine, page, "Play", "Play", 0, 620, 640, 180, 80.0f);
  auto* starter = play->gameObject->AddComponent<PlayEndless>();
  play->onClick.Subscribe<&PlayEndless::Play>(starter);
  On<&MainMenu::backToMainMenu>(HomeButton(engine, page, "Back", "Back", 0, 420, 460, 140, 60.0f), menu);
  ui::AddText(engine, page, "Hint", "Arrows or A/D tilt the robot\nClick the round buttons to jump and wipe",
              Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 220}, {1000, 160}}, 40.0f,
              Color{0.85f, 0.9f, 1.0f, 0.9f});
  SelectFirst(page, play);
  return page;
}

// The two buttons are returned unlinked, because the pages they open are built after this one;
// BuildMainMenuScreen joins them once both ends exist.
struct SettingsPage {
  GameObject* page;
  platform::Button* controls;
  platform::Button* reset;
};

SettingsPage AddSettingsPage(Engine& engine, GameObject* canvas, MainMenu* menu) {
  GameObject* page = Panel(engine, canvas, "Options", {900, 1640})->gameObject;
  Title(engine, page, "Settings", 690);
  // The lower end of both volume sliders has to agree with MainMenu::kSliderSilence:
  // FillSettingsSliders accepts the stored value for silence without a log entry only on a slider
  // whose minimum equals that constant.
  platform::Slider* music = AddSlider(engine, page, "Music", "Music volume", 510, -40, 20);
  platform::Slider* sfx = AddSlider(engine, page, "Effects", "Effects volume", 350, -40, 20);
  platform::Slider* graphics = AddSlider(engine, page, "PostProcessing", "Glow", 190, 0, 3);
  platform::Slider* renderScale = AddSlider(engine, page, "RenderScale", "Render scale", 30, 0.1f, 1);
  platform::Slider* size = AddSlider(engine, page, "UISize", "Controls size", -130, 0.5f, 1.5f);
  platform::Slider* opacity = AddSlider(engine, page, "UIOpacity", "Controls opacity", -290, 0.1f, 1);
  ui::FollowVolume(music, "musicvolume", MainMenu::kSliderSilence, MainMenu::kStoredSilence);
  ui::FollowVolume(sfx, "sfxvolume", MainMenu::kSliderSilence, MainMenu::kStoredSilence);
  ui::FollowRenderScale(renderScale);
  menu->musicSlider = music;
  menu->sfxSlider = sfx;
  // Read back at the end of BuildMainMenuScreen, which subscribes the bloom setting to this
  // slider, so it has to be set by then.
  menu->graphicsSlider = graphics;
  menu->renderScaleSlider = renderScale;
  menu->sizeSlider = size;
  menu->opacitySlider = opacity;
  // Each fallback has to lie inside its slider's range, as it is passed straight to the slider
  // when the stored value is not a number: -15 within -40 to 20 for the music, 0.5 within 0.1 to 1
  // for the render scale. The order need not match the column on screen.
  page->AddComponent<FillSettingsSliders>()->entries = {
      {graphics, saved::kPostProcessing, 1.0f},
      {music, saved::kMusicVolume, -15.0f},
      {sfx, saved::kSFXVolume, 1.0f},
      {renderScale, saved::kRenderScale, 0.5f},
      {size, saved::kUISize, 1.0f},
      {opacity, saved::kUIOpacity, 0.5f},
  };

  // In one column with the sliders, so the arrow keys reach every control.
  platform::Button* controls = PanelButton(engine, page, "Controls", "Controls", 0, -415, 560, 120);
  platform::Button* reset = PanelButton(engine, page, "Reset", "Reset data", 0, -550, 560, 120);
  platform::Button* back = PanelButton(engine, page, "Back", "Save", 0, -685, 560, 120);
  // One click carries two operations. Saving is subscribed ahead of leaving; keep that order, so
  // that the settings are stored before the page is left.
  On<&MainMenu::SettingsSave>(back, menu);
  On<&MainMenu::backToMainMenu>(back, menu);
  SelectFirst(page, music);
  return {page, controls, reset};
}

// Both pages are built with or without the scripts, so MainMenu is given an object for each in
// either case. Only the flag tells whether a button may lead to them.
struct TiltPages {
  GameObject* configuration;
  GameObject* calibration;
  bool scripted;  // the tilt settings' own scripts are part of this build
};

// The tilt settings' scripts take their controls by the names they give them; written as
// templates so the page builds whichever of them a script offers.
template <class Config>
void WireTiltConfiguration(Config* script, platform::Slider* sensitivity, platform::Slider* deadzone,
                           platform::Button* forget) {
  // The parameter type makes each test depend on the script, so a field it lacks turns the test
  // false instead of stopping the build. The price is that renaming a field in the script leaves
  // its control unconnected without any compile error.
  if constexpr (requires { script->sensitivity = sensitivity; }) script->sensitivity = sensitivity;
  if constexpr (requires { script->deadzone = deadzone; }) script->deadzone = deadzone;
  // Two shapes are accepted: a field that takes the button, tried first, or one that takes the
  // button's object. Either way the script can show and hide the button, which starts out hidden.
  if constexpr (requires { script->resetCalibration = forget; }) {
    script->resetCalibration = forget;
  } else if constexpr (requires { script->resetCalibration = forget->gameObject; }) {
    script->resetCalibration = forget->gameObject;
  }
  if constexpr (requires { script->SaveSliders(); }) {
    // SaveSliders takes no argument, so the wrapper drops the new value. Both sliders end in the
    // same call, which runs at each change, and the page therefore needs no save button.
    sensitivity->onValueChanged.Subscribe([script](float) { script->SaveSliders(); }, script);
    deadzone->onValueChanged.Subscribe([script](float) { script->SaveSliders(); }, script);
  }
  if constexpr (requires { script->ResetCalibration(); }) {
    forget->onClick.Subscribe([script] { script->ResetCalibration(); }, script);
  }
}

template <class Calibration>
void WireTiltCalibration(Calibration* script, platform::Text* timer) {
  if constexpr (requires { script->timerText = timer; }) script->timerText = timer;
}

TiltPages AddTiltPages(Engine& engine, GameObject* canvas, MainMenu* menu) {
  GameObject* config = Panel(engine, canvas, "TiltConfiguration", {900, 1200})->gameObject;
  // Sits on the settings page's root so that one switch covers all its controls; LockWhileShown on
  // the calibration panel turns it off and on.
  auto* group = config->AddComponent<platform::CanvasGroup>();
  Title(engine, config, "Tilt", 470);
  platform::Slider* sensitivity = AddSlider(engine, config, "Sensitivity", "Sensitivity", 290, 1, 10);
  platform::Slider* deadzone = AddSlider(engine, config, "Deadzone", "Dead zone", 130, 0, 0.5f);
  platform::Button* calibrate = PanelButton(engine, config, "Calibrate", "Calibrate", 0, -40);
  platform::Button* forget =
      PanelButton(engine, config, "ResetCalibration", "Forget calibration", 0, -210, 620);
  forget->gameObject->SetActive(false);  // shown once a calibration is stored
  platform::Button* back = PanelButton(engine, config, "Back", "Back", 0, -420);
  On<&MainMenu::PressedBack>(back, menu);
  SelectFirst(config, sensitivity);

  GameObject* calibration = Page(engine, canvas, "TiltCalibration");
  // Stretched over the whole screen and a target for clicks, so the pointer cannot reach the page
  // beneath. The canvas group does the same for keyboard navigation, which this image would not
  // stop.
  ui::AddImage(engine, calibration, "Shade", "", ui::Stretch(), kShade)->raycastTarget = true;
  GameObject* panel = Panel(engine, calibration, "Panel", {860, 600})->gameObject;
  ui::AddText(engine, panel, "Hint", "Hold the device as you play",
              Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 160}, {760, 100}}, 52.0f, kLabel);
  platform::Text* timer =
      ui::AddText(engine, panel, "Timer", "5", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {760, 200}},
                  120.0f, kTitle, platform::TextAlignment::MiddleCenter, true);
  calibration->AddComponent<LockWhileShown>()->group = group;
  // No page is given to close, so the calibration panel opens over the tilt settings and these are
  // still there when it goes.
  ui::LinkPages(calibrate, nullptr, calibration);
#ifdef SPARKBOT_HAVE_TILT_PAGES
  // The leading colons pick the classes from the global namespace, as these scripts are declared
  // outside sparkbot.
  WireTiltConfiguration(config->AddComponent<::TiltConfiguration>(), sensitivity, deadzone, forget);
  WireTiltCalibration(calibration->AddComponent<::TiltCalibration>(), timer);
  return {config, calibration, true};
#else
  // Without its script the calibration panel would never close, and the back key leaves it
  // alone: the tilt settings are not offered at all.
  (void)deadzone;
  (void)timer;
  return {config, calibration, false};
#endif
}

// Takes the settings and tilt pages as arguments because its buttons lead to both, so those have
// to be built first. Back returns to the settings rather than to the home page.
GameObject* AddControlsPage(Engine& engine, GameObject* canvas, GameObject* settings, const TiltPages& tilt) {
  GameObject* page = Panel(engine, canvas, "Controls", {900, 900})->gameObject;
  Title(engine, page, "Controls", 320);
  ui::AddText(engine, page, "MethodLabel", "Steer with",
              Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {700, 60}}, 44.0f, kLabel);
  GameObject* box = ui::AddImage(engine, page, "Method", "button_wide",
                                 Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {620, 120}})
                        ->gameObject;
  if (auto* img = box->GetComponent<platform::Image>()) {
    img->type = platform::ImageType::Sliced;
    img->border = {64, 0, 64, 0};
  }
  auto* dropdown = box->AddComponent<platform::Dropdown>();
  dropdown->captionText =
      ui::AddText(engine, box, "Label", "", ui::Stretch(), 56.0f, Color{0.12f, 0.1f, 0.2f, 1.0f},
                  platform::TextAlignment::MiddleCenter, true);
  dropdown->listSprite = "panel";
  dropdown->itemFontSize = 48.0f;
  // The endless scene's control objects stand in this order.
  dropdown->AddOptions({"Tilt", "Joystick", "D-pad"});

  // Stays null when the tilt scripts are not in the build, and that null is passed on to the
  // selector below.
  platform::Button* configure = nullptr;
  if (tilt.scripted) {
    configure = PanelButton(engine, page, "Configure", "Configure tilt", 0, -80);
    ui::LinkPages(configure, page, tilt.configuration);
  }
  // Moves up to -100 when there is no tilt button, so the column has no gap. With that button at
  // -80 and 150 high, its lower edge is at -155 and this one starts at -205.
  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, tilt.scripted ? -280 : -100);
  ui::LinkPages(back, page, settings);

  // Added ahead of the selector on purpose: both act when the page opens, and the stored method
  // has to be corrected before the selector reads it.
  page->AddComponent<ControlMethodGuard>();
  auto* selector = page->AddComponent<ControlsSelector>();
  selector->controlsDropdown = dropdown;
  selector->configureButton = configure;
  dropdown->onValueChanged.Subscribe<&ControlsSelector::SelectControlMethod>(selector);
  SelectFirst(page, dropdown);
  return page;
}

GameObject* AddResetConfirmation(Engine& engine, GameObject* canvas, MainMenu* menu, GameObject* overlay) {
  GameObject* dialog = Panel(engine, canvas, "ResetConfirmation", {860, 760})->gameObject;
  ui::AddText(engine, dialog, "Question", "Reset all saved data?",
              Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 250}, {760, 110}}, 64.0f, Color::White(),
              platform::TextAlignment::MiddleCenter, true);
  ui::AddText(engine, dialog, "Detail",
              "Coins, statistics and purchases go.\nBest score, name and settings stay.",
              Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {760, 130}}, 40.0f, kLabel);
  // Lives on the dialog and is given the overlay to show, which is why the overlay is built before
  // this page.
  auto* reset = dialog->AddComponent<ResetSaveStore>();
  reset->loadingScreen = overlay;
  platform::Button* yes = PanelButton(engine, dialog, "Yes", "Reset", 0, -60, 520);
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
  // Each row pairs an object name and a caption with a pointer to the member of the statistics
  // script that receives the value's text. A new statistic needs a row here and a field of that
  // type in the script.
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
  // Rows stand 110 apart, at 230, 120, 10, -100 and -210. The Back button's upper edge is at -305,
  // so a sixth row at -320 would run into it; move the button or tighten the step first. Captions
  // span -380 to 80 and values 80 to 380, so the two columns meet without overlapping.
  for (const auto& row : rows) {
    ui::AddText(engine, page, std::string(row.name) + "Label", row.label,
                Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {-150, y}, {460, 80}}, 52.0f, kLabel,
                platform::TextAlignment::MiddleLeft);
    // The dot binds tighter than the member-pointer operator, so row.field is taken first and then
    // applied to the script. The text starts empty for the script to fill.
    stats->*row.field =
        ui::AddText(engine, page, row.name, "", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {230, y}, {300, 80}}, 56.0f,
                    kTitle, platform::TextAlignment::MiddleRight, true);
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
              Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {780, 480}}, 44.0f, kLabel);
  platform::Button* site = PanelButton(engine, page, "Website", "Website", 0, -250);
  auto* link = site->gameObject->AddComponent<LinkUrl>();
  // OpenUrl needs the address, so a lambda supplies it; the member form of Subscribe used for the
  // other buttons has no place for an argument.
  site->onClick.Subscribe([link] { link->OpenUrl(kWebsite); }, link);
  platform::Button* back = PanelButton(engine, page, "Back", "Back", 0, -405);
  On<&MainMenu::backToMainMenu>(back, menu);
  SelectFirst(page, back);
  return page;
}

// Serves both the reset and the loading screen. The shade takes clicks across the whole canvas, so
// no button beneath can be pressed while the overlay is up.
GameObject* AddOverlay(Engine& engine, GameObject* canvas, const std::string& name, const std::string& text) {
  GameObject* overlay = Page(engine, canvas, name);
  ui::AddImage(engine, overlay, "Shade", "", ui::Stretch(), Color{0.03f, 0.02f, 0.1f, 0.94f})->raycastTarget =
      true;
  ui::AddText(engine, overlay, "Text", text, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 160}}, 80.0f,
              kTitle, platform::TextAlignment::MiddleCenter, true);
  return overlay;
}

template <class Script>
void AddTagged(Engine& engine, const std::string& nameAndTag) {
  GameObject* o = engine.CreateObject(nameAndTag);
  // Set before the script is added, so the script can already see the tag on its object.
  o->tag = nameAndTag;
  o->AddComponent<Script>();
}

// One catalogue per type, unless the shop page brought its own.
void AddCatalogues(Engine& engine) {
  // Has to run after the shop page is built, since it looks for what that page made. Presence is
  // judged by tag, not by object name, and for each type separately: if only the skin catalogue
  // exists, only the background one is added.
  for (const auto& [tag, type] :
       {std::pair{"BackgroundManager", "Background"}, std::pair{"SkinManager", "Skin"}}) {
    bool present = false;
    // The scan runs to its end before CreateObject is called, so the object list does not change
    // while it is being walked.
    for (const auto& o : engine.Objects()) present = present || o->tag == tag;
    if (present) continue;
    GameObject* o = engine.CreateObject(tag);
    o->tag = tag;
    o->AddComponent<CosmeticManager>()->typeOfCosmetic = type;
  }
}

platform::AudioSource* AddClick(Engine& engine, GameObject* owner) {
  auto* source =
      owner->AddComponent<platform::AudioSource>(engine.resources.Load<platform::AudioClip>("ButtonClick"));
  // Otherwise the click would sound as the scene opens. The SFX group below puts it under the
  // effects volume.
  source->playOnAwake = false;
  source->outputAudioMixerGroup = platform::AudioGroup::SFX;
  return source;
}

// The coin debug control, reached from the debug console rather than from a button a player
// could press by accident. (The statistics' debug setters are the run console's "deaths" and
// "jumps".)
void AddDebugControls(Engine& engine) {
  // The console command finds this object by its name, so the two strings have to stay the same.
  GameObject* o = engine.CreateObject("Debug");
  o->AddComponent<debugStuff>();
  // Separate from the one on the reset dialog and given no loading screen; the command calls only
  // Money on it.
  o->AddComponent<ResetSaveStore>();
  // Captures nothing and looks the object up at each call, because the console belongs to the
  // engine and the command can still be typed when this scene's objects are gone. Then the lookup
  // gives null and the command answers with a failure instead of using a stale pointer.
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

// Works in stages: root objects, canvas and pictures, pages, the links between pages, the
// references MainMenu needs, and last the hiding. Children added later cover earlier ones, so the
// order of creation under the canvas is also the order of layers.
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
  AddImage(engine, canvas, "Logo", "logo", Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -420}, {900, 300}});
  AddImage(engine, canvas, "Robot", "idle", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 220}, {340, 340}});

  GameObject* menuObject = engine.CreateObject("MainMenu", canvas);
  auto* menu = menuObject->AddComponent<MainMenu>();
  menu->menuClick = AddClick(engine, menuObject);

  GameObject* shop = nullptr;
#ifdef SPARKBOT_HAVE_SHOP_PAGE
  // Comes before the home page, which needs to know whether there is a shop and binds its button
  // to it.
  shop = BuildShopPage(engine, canvas);
  // The shop's Back button is reached by name, through "Content" and then "Back". Each step may
  // come up empty, and the button is then simply not wired here.
  if (GameObject* back = shop != nullptr ? shop->FindChild("Content") : nullptr) {
    if (GameObject* b = back->FindChild("Back")) {
      if (auto* button = b->GetComponent<platform::Button>()) On<&MainMenu::backToMainMenu>(button, menu);
    }
  }
#endif
  GameObject* home = AddHomePage(engine, canvas, menu, shop != nullptr);
  // The home page's buttons stay clear of notches; the screen may sleep again outside a run.
  home->AddComponent<SafeAreaPanel>();
  GameObject* screen = engine.CreateObject("Screen", canvas);
  screen->AddComponent<SafeAreaDetection>();
  screen->AddComponent<EnableScreentimeout>();
  GameObject* endless = AddEndlessPage(engine, canvas, menu);
  SettingsPage settings = AddSettingsPage(engine, canvas, menu);
  TiltPages tilt = AddTiltPages(engine, canvas, menu);
  GameObject* controls = AddControlsPage(engine, canvas, settings.page, tilt);
  GameObject* resetOverlay = AddOverlay(engine, canvas, "ResetScreen", "Resetting...");
  GameObject* reset = AddResetConfirmation(engine, canvas, menu, resetOverlay);
  GameObject* stats = AddStatisticsPage(engine, canvas, menu);
  GameObject* credits = AddCreditsPage(engine, canvas, menu);
  ui::LinkPages(settings.controls, settings.page, controls);
  ui::LinkPages(settings.reset, settings.page, reset);
  // Relies on AddHomePage making this button whether or not there is a shop, as the result of the
  // lookup is used without a check.
  ui::LinkPages(home->FindChild("Credits")->GetComponent<platform::Button>(), home, credits);

  menu->MainMenuScreen = home;
  menu->Endless = endless;
  menu->Options = settings.page;
  menu->Controls = controls;
  menu->TiltConfiguration = tilt.configuration;
  menu->TiltCalibration = tilt.calibration;
  menu->ResetConfirmation = reset;
  // Null when no shop page was built; the home page then has no button that would open it.
  menu->CustomizationScreen = shop;
  menu->StatsScreen = stats;
  menu->creditsScreen = credits;

  // Last, so it covers every page while the catalogues load.
  GameObject* loading = AddOverlay(engine, canvas, "LoadingScreen", "Loading...");
  canvas->AddComponent<LoadingScreenShitInTheStartYouKnow>()->loadingScreen = loading;

  // Home is missing from this list because it is the page the scene starts on. A new page has to
  // be added here, or it would lie open over the home page from the start. Hiding comes after all
  // the linking, when nothing more is added to these pages.
  for (GameObject* page : {endless, settings.page, controls, tilt.configuration, tilt.calibration, reset,
                           stats, credits, resetOverlay, loading}) {
    page->SetActive(false);
  }
  // Kept out of the list above because it may be null.
  if (shop != nullptr) shop->SetActive(false);
  AddCatalogues(engine);
#ifdef SPARKBOT_HAVE_SOUND_AND_SETTINGS
  // The stored mix and graphics settings, and a click on every button built above.
  BuildSoundAndSettings(engine);
  // Looked up by name, so it comes after BuildSoundAndSettings. The subscription makes the glow
  // follow the slider while it moves, before anything is saved.
  if (GameObject* volume = engine.Find("Global Volume")) {
    if (auto* apply = volume->GetComponent<ApplySettings>()) {
      if (platform::Slider* glow = menu->graphicsSlider.Get())
        glow->onValueChanged.Subscribe<&ApplySettings::SetTheBloom>(apply);
    }
  }
#endif
}

}  // namespace sparkbot
