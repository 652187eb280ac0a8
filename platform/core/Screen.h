// The screen and the application, as the scripts see them, and headless versions that record
// what they were asked.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Types.h"

namespace platform {

// Screen-sleep timeouts: never sleep, or follow the system setting.
enum class SleepTimeout { NeverSleep = -1, SystemSetting = -2 };

class Screen {
 public:
  virtual ~Screen() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The part of the screen not covered by notches and rounded corners, in pixels from the
  // bottom left.
  virtual Rect SafeArea() const = 0;
  virtual float Dpi() const { return 160.0f; }
  virtual SleepTimeout GetSleepTimeout() const = 0;
  virtual void SetSleepTimeout(SleepTimeout timeout) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual void Quit() = 0;
  virtual bool QuitRequested() const = 0;
  virtual void OpenURL(const std::string& url) = 0;
  virtual int TargetFrameRate() const = 0;
  virtual void SetTargetFrameRate(int fps) = 0;
  virtual bool FullScreen() const = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;
  // A computer with a keyboard, where the keys stand in for tilting and touching, rather than a
  // phone: the game's words for the controls follow it.
  virtual bool IsDesktop() const { return false; }
  // Frames shown in step with the display's refresh; the target frame rate is then 0.
  virtual bool VSync() const { return false; }
  virtual void SetVSync(bool /*on*/) {}

  // Raised by the platform when the player turns away from the game: the window lost the focus,
  // was minimised or hidden (not while it is asked to run in the background). A run pauses.
  Event<> focusLost;
};

class HeadlessScreen : public Screen {
 public:
  int width = 1080;
  int height = 1920;
  Rect safeArea{0, 0, 1080, 1920};
  SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
  std::vector<SleepTimeout> sleepTimeoutRequests;

  int Width() const override { return width; }
  int Height() const override { return height; }
  Rect SafeArea() const override { return safeArea; }
  SleepTimeout GetSleepTimeout() const override { return sleepTimeout; }
  void SetSleepTimeout(SleepTimeout t) override {
    sleepTimeout = t;
    sleepTimeoutRequests.push_back(t);
  }
};

class HeadlessApplication : public Application {
 public:
  bool quitRequested = false;
  std::vector<std::string> openedURLs;
  int targetFrameRate = -1;
  bool fullScreen = false;
  bool desktop = false;  // headless runs read as a phone unless told otherwise
  bool vsync = false;

  void Quit() override { quitRequested = true; }
  bool QuitRequested() const override { return quitRequested; }
  void OpenURL(const std::string& url) override { openedURLs.push_back(url); }
  int TargetFrameRate() const override { return targetFrameRate; }
  void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }
  bool FullScreen() const override { return fullScreen; }
  void SetFullScreen(bool f) override { fullScreen = f; }
  bool IsDesktop() const override { return desktop; }
  bool VSync() const override { return vsync; }
  void SetVSync(bool on) override { vsync = on; }
};

}  // namespace platform
