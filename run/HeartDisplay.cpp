// The heart row.
#include "run/HeartDisplay.h"

#include "platform/ui/Graphic.h"
#include "run/GameManager.h"

void HeartDisplay::OnFrame() {
  GameManager* m = GameManager::Instance();
  if (m == nullptr) return;
  const int health = m->HealthSystem().GetHP();
  for (int i = 0; i < static_cast<int>(hearts.size()); ++i) {
    platform::Image* slot = hearts[static_cast<std::size_t>(i)].Get();
    if (slot == nullptr) continue;
    const std::string& sprite = i < health ? fullHeart : (i < 3 ? emptyHeart : invisible);
    // Same length and text most frames, so the assignment copies nothing new.
    if (slot->sprite != sprite) slot->sprite = sprite;
    const bool drawn = i < numOfHearts;
    if (slot->Enabled() != drawn) slot->SetEnabled(drawn);
  }
}
