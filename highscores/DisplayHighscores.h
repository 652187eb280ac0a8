// The online table's rows: rank and name in one column, the score in the other. On every
// activation the rows show their bare numbers and a refresh routine downloads the list at once,
// 1.5 s later the first time the object is ever activated, then every 30 s. The rows listen to
// the Highscores of their object, which knows nothing of them.
#pragma once

#include <vector>

#include "highscores/Highscores.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class DisplayHighscores : public platform::GameScript {
 public:
  // Set by the scene: column 1 and column 2 of each row; highscoreText is at least as long.
  std::vector<platform::Ref<platform::Text>> highscoreUserText;
  std::vector<platform::Ref<platform::Text>> highscoreText;

  void OnActivated() override;
  // Fills the rows from a reply; rows past its end show ". Fetching..." and no score.
  void OnHighscoresDownloaded(const std::vector<Highscores::_Highscore>& highscoreList);
  platform::TimedSequence RefreshHighscores();

  // Scaled time of the refresh routine's next download (for the status line).
  double NextDownloadAt() const { return nextDownloadAt_; }
  int FirstTime() const { return firstTime; }

  static constexpr float kQuickWait = 1.5f;
  static constexpr float kWait = 30.0f;

  const char* TypeName() const override { return "DisplayHighscores"; }

 private:
  platform::Ref<Highscores> highscoreManager;
  int firstTime = 0;  // 1 after the quick second download; never reset
  double nextDownloadAt_ = 0.0;
};
