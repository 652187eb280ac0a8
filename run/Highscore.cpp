// The highscore line.
#include "run/Highscore.h"

#include <charconv>

#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "run/GameManager.h"

void Highscore::OnActivated() {
  // Subscribes at every activation and never leaves: an extra call only rewrites the same text.
  if (InGame) {
    if (GameManager* manager = GameManager::Instance()) {
      manager->SetTheHighscore.Subscribe<&Highscore::Instance_SetTheHighscore>(this);
    }
  }
  ChangeText();
}

std::string Highscore::FormatScore(float score) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, score);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void Highscore::ChangeText() {
  platform::Text* t = text.Get();
  if (t == nullptr) return;
  t->text = "Highscore:" + FormatScore(engine().prefs().ReadFloat(saved::kHighScore, 0.0f));
}

void Highscore::Instance_SetTheHighscore() {
  ChangeText();
}
