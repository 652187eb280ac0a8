// The main menu's pages: the home page and the pages its buttons open (endless mode, settings,
// control method, tilt settings and calibration, reset confirmation, shop, statistics,
// credits), the back key stepping back through them, and saving the settings page's sliders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/Controls.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
class Slider;
}  // namespace platform

class MainMenu : public platform::GameScript {
 public:
  // A volume slider's lowest position, stored as the mix's silence.

  MainMenu();
  ~MainMenu() override;

  platform::Ref<platform::GameObject> MainMenuScreen;
  platform::Ref<platform::GameObject> StatsScreen;
  platform::Ref<platform::GameObject> Options;
  platform::Ref<platform::GameObject> Endless;
  platform::Ref<platform::GameObject> Controls;
  platform::Ref<platform::GameObject> Display;   // the display and sound page, a settings page like Controls
  platform::Ref<platform::GameObject> Bindings;  // the keys and pad buttons, a page of Controls
  // True while a page answers the back key itself (the key-binding page waiting for a key).
  std::function<bool()> backHeld;
  platform::Ref<platform::GameObject> TiltConfiguration;
  platform::Ref<platform::GameObject> TiltCalibration;
  platform::Ref<platform::GameObject> ResetConfirmation;
  platform::Ref<platform::GameObject> CustomizationScreen;
  platform::Ref<platform::GameObject> creditsScreen;
  platform::Ref<platform::GameObject> onlineScreen;  // the online highscore table and the name
  platform::Ref<platform::Slider> graphicsSlider;
  platform::Ref<platform::Slider> musicSlider;
  platform::Ref<platform::Slider> sfxSlider;
  platform::Ref<platform::Slider> renderScaleSlider;
  platform::Ref<platform::Slider> opacitySlider;
  platform::Ref<platform::Slider> sizeSlider;
  platform::Ref<platform::AudioSource> menuClick;
  // The games service's leaderboard page, hidden with the other pages on the way home.
  platform::Ref<platform::GameObject> leaderboardsScreen;

  void OnFirstFrame() override;
  void OnFrame() override;

  void ClickEndless();
  void Settings();
  void OpenSkins();
  void Statistics();
  void backToMainMenu();
  void PressedBack();
  void OpenLink(const std::string& address);
  void QuitYes();
  void SettingsSave();

  const char* TypeName() const override { return "MainMenu"; }

 private:
  void OnPauseGameStarted(platform::CallbackContext& context);
  // Hides the home page and shows `page`; a page this scene lacks leaves the home page up
  // rather than an empty screen.
  void Open(const platform::Ref<platform::GameObject>& page);

  // The actions of the keys as they are bound now; made again when the bindings change.
  void MakeControls();

  std::unique_ptr<::Controls> _Controls;
  std::uint64_t bindingsSeen_ = 0;
};
