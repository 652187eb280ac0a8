// Uploading a run's record score.
#include "highscores/UploadNewHighscore.h"

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "run/GameManager.h"

void UploadNewHighscore::OnActivated() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  platform::PreferenceStore& prefs = engine().prefs();
  highscores = GetComponent<Highscores>();
  Highscores* h = highscores.Get();
  // A tie goes on, so a run just stored as the record by the death screen is uploaded too.
  if (prefs.ReadFloat(saved::kHighScore, 0.0f) > static_cast<float>(game->Score())) {
    // No record this time; one the table missed before goes up now.
    if (h != nullptr) h->SendUnsentRecord();
    return;
  }
  const std::string name = prefs.ReadString(saved::kUsername, "nousername");
  if (h != nullptr) {
    h->SendUnsentRecord(name, game->Score());
    h->AddNewHighscore(name, game->Score());
  }
  game->SetHighscore();
}
