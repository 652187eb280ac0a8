// The in-run score line.
#include "run/ScoreText.h"

#include <string>

#include "platform/core/Engine.h"
#include "run/GameManager.h"

// Writes the score into the object's own Text once at creation and again on each ScoreChanged,
// then removes the whole object on GameEnded.
void ScoreText::OnCreated() {
  scoreText = GetComponent<platform::Text>();
  UpdateText();
  if (GameManager* manager = GameManager::Instance()) {
    manager->ScoreChanged.Subscribe<&ScoreText::UpdateText>(this);
    manager->GameEnded.Subscribe<&ScoreText::OnGameEnded>(this);
  }
}

void ScoreText::UpdateText() {
  platform::Text* text = scoreText.Get();
  GameManager* manager = GameManager::Instance();
  if (text == nullptr || manager == nullptr) return;
  text->text = "Score: " + std::to_string(manager->Score());
}

// Both subscriptions carry `this`, so they are dropped before the object goes and no later event
// reaches it.
void ScoreText::OnGameEnded() {
  if (GameManager* manager = GameManager::Instance()) {
    manager->ScoreChanged.Unsubscribe<&ScoreText::UpdateText>(this);
    manager->GameEnded.Unsubscribe<&ScoreText::OnGameEnded>(this);
  }
  engine().Remove(gameObject);
}
