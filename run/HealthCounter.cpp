// The health text.
#include "run/HealthCounter.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "run/GameManager.h"

// Finds its text once at creation, then polls the manager's health every frame and removes its own
// object once the run is over.
void HealthCounter::OnCreated() {
  health = GetComponent<platform::Text>();
}

void HealthCounter::OnFrame() {
  GameManager* m = GameManager::Instance();
  if (m == nullptr) return;
  if (m->GameOver()) engine().Remove(gameObject);
  platform::Text* text = health.Get();
  if (text == nullptr) return;
  const int hp = m->HealthSystem().GetHP();
  // An emptied text is rebuilt even at an unchanged number.
  if (hp == shown_ && !text->text.empty()) return;
  text->text = "Health: " + std::to_string(hp);
  shown_ = hp;
}
