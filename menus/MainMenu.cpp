// The main menu's page switching, back key and settings save.
#include "menus/MainMenu.h"

#include "keys/Keys.h"
#include "online/AchievementManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Pages.h"
#include "platform/ui/Slider.h"

using platform::Show;
using platform::Shown;

MainMenu::MainMenu() = default;
MainMenu::~MainMenu() = default;

void MainMenu::OnFirstFrame() {
  MakeControls();
  // A run may have been left slowed or frozen, its physics step shrunk with it.
  platform::Time& t = engine().time;
  t.timeScale = 1.0f;
  t.fixedDeltaTime = platform::Time{}.fixedDeltaTime;
}

void MainMenu::MakeControls() {
  if (_Controls) _Controls->Dispose();
  auto* input = engine().Service<platform::InputSystem>();
  bindingsSeen_ = input != nullptr ? input->BindingsChanges() : 0;
  _Controls = std::make_unique<::Controls>();
  _Controls->Enable();
  // On the key going down, not its release: the back key answers at once.
  _Controls->Treatfall().PauseGame()->started.Subscribe<&MainMenu::OnPauseGameStarted>(this);
}

void MainMenu::OnFrame() {
  // The back key follows the pause key the player chooses on the keys-and-buttons page.
  auto* input = engine().Service<platform::InputSystem>();
  if (!_Controls || input == nullptr || input->BindingsChanges() == bindingsSeen_) return;
  MakeControls();
}

void MainMenu::OnPauseGameStarted(platform::CallbackContext&) {
  if (backHeld && backHeld()) return;
  PressedBack();
}

void MainMenu::Open(const platform::Ref<platform::GameObject>& page) {
  if (!page) return;
  Show(MainMenuScreen, false);
  Show(page, true);
}

void MainMenu::ClickEndless() {
  Open(Endless);
}
void MainMenu::Settings() {
  Open(Options);
}
void MainMenu::OpenSkins() {
  Open(CustomizationScreen);
}
void MainMenu::Statistics() {
  Open(StatsScreen);
}

void MainMenu::backToMainMenu() {
  Show(MainMenuScreen, true);
  for (auto* page : {&StatsScreen, &Endless, &Options, &Controls, &Bindings, &Display, &CustomizationScreen,
                     &creditsScreen, &onlineScreen, &leaderboardsScreen}) {
    Show(*page, false);
  }
  if (auto* achievements = engine().FindObjectOfType<AchievementManager>())
    achievements->RefreshAchievements();
}

void MainMenu::PressedBack() {
  if (platform::AudioSource* click = menuClick.Get()) click->Play();
  // A screen over the menu (the games service's) holds the input and answers the key itself.
  if (platform::GameObject* home = MainMenuScreen.Get();
      home != nullptr && !platform::GroupsAllowInteraction(home))
    return;
  // A calibration in progress is not left half done.
  if (Shown(TiltCalibration)) return;
  // From the keys and buttons back to the controls page they belong to.
  if (Shown(Bindings)) {
    Show(Bindings, false);
    Show(Controls, true);
    return;
  }
  if (Shown(TiltConfiguration) || Shown(ResetConfirmation)) {
    Settings();
    Show(TiltConfiguration, false);
    Show(ResetConfirmation, false);
    return;
  }
  backToMainMenu();
}

void MainMenu::OpenLink(const std::string& address) {
  engine().application().OpenURL(address);
}

void MainMenu::QuitYes() {
  engine().application().Quit();
}

void MainMenu::SettingsSave() {
  auto& prefs = engine().prefs();
  auto write = [&prefs](const char* key, const platform::Ref<platform::Slider>& slider) {
    if (platform::Slider* s = slider.Get()) prefs.WriteFloat(key, s->Value());
  };
  auto writeVolume = [&prefs](const char* key, const platform::Ref<platform::Slider>& slider) {
    platform::Slider* s = slider.Get();
    if (s == nullptr) return;
    prefs.WriteFloat(key, saved::StoredVolume(s->Value()));
  };
  write(saved::kPostProcessing, graphicsSlider);
  write(saved::kUISize, sizeSlider);
  write(saved::kUIOpacity, opacitySlider);
  write(saved::kRenderScale, renderScaleSlider);
  writeVolume(saved::kMusicVolume, musicSlider);
  writeVolume(saved::kSFXVolume, sfxSlider);
}
