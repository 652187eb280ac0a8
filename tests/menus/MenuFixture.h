// The whole game wired on a headless engine with an in-memory store, on the main menu, with
// helpers to press keys, click buttons by path, read texts and step frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/MainMenu.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiCommands.h"
#include "player/PauseMenu.h"
#include "saved/Keys.h"
#include "scenes/Game.h"

namespace sparkbot::test {

class MenuFixture : public ::testing::Test {
 protected:
  MenuFixture()
      : prefs(std::make_shared<platform::MemoryPreferenceStore>()),
        log(std::make_shared<platform::MemoryLogSink>()),
        app(std::make_shared<platform::HeadlessApplication>()) {
    PauseMenu::GameIsPaused = false;
    PlayGamesManager::playServices = false;
    PlaytimeCounter::playtimeThisSession = 0.0f;
    engine.log.AddSink(log);
    engine.SetPreferenceStore(prefs);
    engine.SetScreen(std::make_shared<platform::HeadlessScreen>());
    engine.SetApplication(app);
    InstallGame(engine);
    input = engine.Service<platform::InputSystem>();
    events = engine.Service<platform::EventSystem>();
  }

  // The menu loaded and its first frame run.
  void LoadMenu() {
    ASSERT_TRUE(engine.LoadSceneNow("MainMenuScreen"));
    Frame();
    menu = engine.FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
  }

  void Frame() { engine.Frame(1.0 / 120); }
  void Frames(int n) { engine.Frames(n, 1.0 / 120); }
  void Seconds(double s) { engine.Advance(s, 120); }

  // A press and release of a control, each seen by one input step.
  void Tap(const std::string& path) {
    ASSERT_EQ(input->RunCommand("press", {path}), "");
    Frame();
    ASSERT_EQ(input->RunCommand("release", {path}), "");
    Frame();
  }
  void Escape() { Tap("<Keyboard>/escape"); }

  platform::GameObject* At(const std::string& path) const { return engine.FindByPath(path); }
  bool Shown(const std::string& path) const {
    platform::GameObject* o = At(path);
    return o != nullptr && o->ActiveInHierarchy();
  }
  // As the player would: only an active button that takes input.
  void Click(const std::string& path) {
    auto r = platform::ClickByPath(engine, path);
    ASSERT_TRUE(r.ok) << r.error;
    Frame();
  }
  void SetValue(const std::string& path, const std::string& value) {
    auto r = platform::SetValueByPath(engine, path, value);
    ASSERT_TRUE(r.ok) << r.error;
  }
  std::string TextAt(const std::string& path) const {
    platform::GameObject* o = At(path);
    auto* t = o != nullptr ? o->GetComponent<platform::Text>() : nullptr;
    return t != nullptr ? t->text : "<no text at " + path + ">";
  }
  std::string SelectedPath() const {
    platform::Selectable* s = events->Selected();
    return s != nullptr ? s->gameObject->Path() : "<nothing selected>";
  }
  // The menu's pages that are shown, in a fixed order.
  std::vector<std::string> ShownPages() const;
  int LogCount(const std::string& text) const {
    int n = 0;
    for (const auto& l : log->Lines()) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> prefs;
  std::shared_ptr<platform::MemoryLogSink> log;
  std::shared_ptr<platform::HeadlessApplication> app;
  platform::InputSystem* input = nullptr;
  platform::EventSystem* events = nullptr;
  MainMenu* menu = nullptr;
};

// The pages of the menu by path.
inline constexpr const char* kHome = "Canvas/MainMenuScreen";
inline constexpr const char* kEndless = "Canvas/EndlessPage";
inline constexpr const char* kOptions = "Canvas/Options";
inline constexpr const char* kControls = "Canvas/Controls";
inline constexpr const char* kTiltConfiguration = "Canvas/TiltConfiguration";
inline constexpr const char* kTiltCalibration = "Canvas/TiltCalibration";
inline constexpr const char* kReset = "Canvas/ResetConfirmation";
inline constexpr const char* kStats = "Canvas/StatsScreen";
inline constexpr const char* kCredits = "Canvas/Credits";
inline constexpr const char* kShop = "Canvas/CustomizationScreen";

inline std::vector<std::string> MenuFixture::ShownPages() const {
  std::vector<std::string> out;
  for (const char* p : {kHome, kEndless, kOptions, kControls, kTiltConfiguration, kTiltCalibration, kReset,
                        kStats, kCredits, kShop}) {
    if (Shown(p)) out.push_back(p);
  }
  return out;
}

}  // namespace sparkbot::test
