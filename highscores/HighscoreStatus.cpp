// The status line under the online table.
#include "highscores/HighscoreStatus.h"

#include <cmath>

#include "highscores/HighscoreSettings.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"

std::string HighscoreStatus::Describe(bool usable, Failure failedLast, int retryIn, int age) {
  if (!usable) return "The online score table is not set up";
  std::string out;
  if (failedLast == Failure::kUnreachable) {
    out = "Can't reach the score table \u2014 trying again in " + std::to_string(retryIn) + " s";
  } else if (failedLast == Failure::kUnreadable) {
    out = "Can't read the score table's answer \u2014 trying again in " + std::to_string(retryIn) + " s";
  } else if (age < 0) {
    // Reached only when nothing has failed and nothing has arrived. After a failure with no
    // earlier list, the failure line stands alone.
    return "Fetching the score table...";
  }
  // An older list is still dated under a failure: kUnreachable with retryIn 12 and age 45 gives
  // the retry line, then "Updated 45 s ago".
  if (age >= 0) {
    if (!out.empty()) out += "\n";
    if (age < 10) {
      out += "Updated just now";
    } else if (age < 120) {
      out += "Updated " + std::to_string(age) + " s ago";
    } else {
      out += "Updated " + std::to_string(age / 60) + " min ago";
    }
  }
  return out;
}

void HighscoreStatus::OnActivated() {
  // Real states are 0 or more, so -1 forces the text to be written on this activation.
  shownState_ = -1;
  OnFrame();
}

void HighscoreStatus::OnFrame() {
  platform::Text* text = statusText.Get();
  const Highscores* h = highscores.Get();
  const DisplayHighscores* d = display.Get();
  if (text == nullptr || h == nullptr || d == nullptr) return;
  const platform::Engine& e = engine();
  const bool usable = HighscoreSettings::Of(e).usable;
  // A negative time means it has not happened yet. On equal times the download wins.
  const bool failed = h->LastFailureAt() >= 0 && h->LastFailureAt() > h->LastDownloadAt();
  const Failure failedLast = !failed                      ? Failure::kNone
                             : h->LastFailureUnreadable() ? Failure::kUnreadable
                                                          : Failure::kUnreachable;
  // Scaled time, as NextDownloadAt uses, whereas the age below needs unscaled time, as Highscores
  // stamps it. Rounded up, 0.2 s left shows as 1, and a moment already past shows as 0.
  const int retry = std::max(0, static_cast<int>(std::ceil(d->NextDownloadAt() - e.time.time)));
  int age = h->LastDownloadAt() < 0 ? -1 : static_cast<int>(e.time.unscaledTime - h->LastDownloadAt());
  // Past two minutes the line changes once a minute; before, once a second.
  if (age >= 120) age -= age % 60;
  // Bit 0 holds usable and the failure sits above it: usable with kUnreadable (2) gives 1 | 4 = 5.
  const int state = (usable ? 1 : 0) | (static_cast<int>(failedLast) << 1);
  // Without a failure the countdown is not displayed, so it is held at -1 and its ticking does not
  // rebuild the text.
  const int shownRetry = failed ? retry : -1;
  if (state == shownState_ && shownRetry == shownRetry_ && age == shownAge_) return;
  shownState_ = state;
  shownRetry_ = shownRetry;
  shownAge_ = age;
  text->text = Describe(usable, failedLast, retry, age);
}
