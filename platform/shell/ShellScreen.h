// What a window shell and a page's shell give the game the same way: the screen (the size the
// shell lays out, all of it safe, its density, and the sleep setting the game last asked for),
// and which addresses OpenURL lets leave the game.
#pragma once

#include <string>

#include "platform/core/Screen.h"

namespace platform {

class ShellScreen : public Screen {
 public:
  int width = 540;
  int height = 960;
  float dpi = 96.0f;

  int Width() const override { return width; }
  int Height() const override { return height; }
  // The shell keeps the game inside the screen's safe area, so all of what it lays out is.
  Rect SafeArea() const override { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
  float Dpi() const override { return dpi; }
  SleepTimeout GetSleepTimeout() const override { return sleep_; }
  void SetSleepTimeout(SleepTimeout t) override {
    sleep_ = t;
    SleepTimeoutChanged();
  }

 protected:
  // The shell applies the setting its own way: a screen saver held off, a page's wake lock.
  virtual void SleepTimeoutChanged() = 0;

 private:
  SleepTimeout sleep_ = SleepTimeout::SystemSetting;
};

// Only web and mail addresses leave the game; anything else could start a local program.
inline bool OpensOutsideTheGame(const std::string& url) {
  return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
}

}  // namespace platform
