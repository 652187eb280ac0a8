// Screenshots the player takes: a file name of their own for each, and the short note on screen
// that says where it went. The desktop shell takes them (F12); the note is an overlay drawn over
// everything, and the frame a screenshot is taken of is drawn without it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/render/RenderBackend.h"

namespace platform {

class Engine;

// `dir`/sparkbot-YYYYMMDD-HHMMSS-mmm.png at `when` in local time, milliseconds included, so two
// shots in one second keep apart; should that file exist all the same (two in one millisecond,
// the clock set back), "-2", "-3", ... before the extension. Empty when a hundred names in a row
// are taken.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir,
                                         std::chrono::system_clock::time_point when);

// "Screenshot saved" (or "Screenshot not saved") over the file's name, in a dark box at the
// bottom of the screen for two seconds of real time, fading out over the last 0.4.
class ScreenshotNote : public RenderOverlay {
 public:
  static constexpr double kSeconds = 2.0;
  static constexpr double kFadeSeconds = 0.4;

  explicit ScreenshotNote(Engine& engine) : engine_(engine) {}

  // Starts the note now, replacing one still showing.
  void Show(bool saved, const std::filesystem::path& file);
  // While hidden nothing is drawn: set around the frame that is saved.
  void SetHidden(bool hidden) { hidden_ = hidden; }
  bool Showing() const;
  const std::string& Title() const { return title_; }
  const std::string& FileName() const { return fileName_; }

  void DrawOverlay(UIPainter& painter) override;

 private:
  Engine& engine_;
  std::string title_;
  std::string fileName_;
  double until_ = -1.0;  // the engine's real clock
  bool hidden_ = false;
};

}  // namespace platform
