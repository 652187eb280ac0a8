// The line under the online table that says how the table stands: being fetched, out of reach
// ("Can't reach the score table — trying again in 30 s"), answering with something that is not a
// score list, or when it last came in. It reads the
// Highscores and DisplayHighscores of the table's object and never touches the rows.
#pragma once

#include <string>

#include "highscores/DisplayHighscores.h"
#include "highscores/Highscores.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class HighscoreStatus : public platform::GameScript {
 public:
  platform::Ref<Highscores> highscores;      // set by the scene
  platform::Ref<DisplayHighscores> display;  // set by the scene
  platform::Ref<platform::Text> statusText;  // set by the scene

  void OnActivated() override;
  void OnFrame() override;

  // How the newest download ended, when it failed.
  enum class Failure { kNone, kUnreachable, kUnreadable };

  // The status for the given state; pure, so every case can be checked on its own.
  // `retryIn` and `age` are whole seconds (age < 0: nothing came in yet).
  static std::string Describe(bool usable, Failure failedLast, int retryIn, int age);

  const char* TypeName() const override { return "HighscoreStatus"; }

 private:
  // The inputs the text was last made from; the text is rebuilt only when one changes.
  int shownRetry_ = -2;
  int shownAge_ = -2;
  int shownState_ = -1;
};
