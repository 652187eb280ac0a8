// The online table's rows and their refresh.
#include "highscores/DisplayHighscores.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"

namespace {

void SetText(const platform::Ref<platform::Text>& text, std::string value) {
  if (platform::Text* t = text.Get()) t->text = std::move(value);
}

}  // namespace

void DisplayHighscores::OnActivated() {
  for (std::size_t i = 0; i < highscoreUserText.size(); ++i) {
    SetText(highscoreUserText[i], std::to_string(i + 1));
    if (i < highscoreText.size()) SetText(highscoreText[i], "");
  }
  highscoreManager = GetComponent<Highscores>();
  if (Highscores* manager = highscoreManager.Get()) {
    // Once, however often the object is activated.
    manager->onHighscoresDownloaded.Unsubscribe<&DisplayHighscores::OnHighscoresDownloaded>(this);
    manager->onHighscoresDownloaded.Subscribe<&DisplayHighscores::OnHighscoresDownloaded>(this);
  }
  // Routines end with a deactivation, so each activation starts its own loop. It starts after the
  // subscription, so the first reply finds its listener.
  StartSequence(RefreshHighscores());
}

platform::TimedSequence DisplayHighscores::RefreshHighscores() {
  for (;;) {
    if (Highscores* manager = highscoreManager.Get()) manager->DownloadHighscores();
    // On a first activation the downloads fall at 0 s, 1.5 s, 31.5 s and every 30 s from there. If
    // the object is deactivated within the first 1.5 s, firstTime is still 0 and the next
    // activation gets the short wait again.
    const float wait = firstTime == 0 ? kQuickWait : kWait;
    // Set before the routine suspends, so the status line can count down during the wait.
    nextDownloadAt_ = engine().time.time + wait;
    co_await platform::WaitSeconds(wait);
    if (wait == kQuickWait) ++firstTime;
  }
}

void DisplayHighscores::OnHighscoresDownloaded(const std::vector<Highscores::_Highscore>& highscoreList) {
  for (std::size_t i = 0; i < highscoreUserText.size(); ++i) {
    const std::string rank = std::to_string(i + 1);
    // With three entries, rows 1 to 3 are filled and row 4 onwards takes the else branch; entries
    // beyond the last row are not shown.
    if (i < highscoreList.size()) {
      SetText(highscoreUserText[i], rank + ". " + highscoreList[i].username);
      if (i < highscoreText.size()) SetText(highscoreText[i], std::to_string(highscoreList[i].score));
    } else {
      // A score beside ". Fetching..." would belong to nobody the reply names.
      SetText(highscoreUserText[i], rank + ". Fetching...");
      if (i < highscoreText.size()) SetText(highscoreText[i], "");
    }
  }
}
