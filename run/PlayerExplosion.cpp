// The player's explosion at the end of the run.
#include "run/PlayerExplosion.h"

#include "platform/core/Engine.h"
#include "run/GameManager.h"

namespace Scripts {

void PlayerExplosion::OnCreated() {
  if (GameManager* manager = GameManager::Instance())
    manager->GameEnded.Subscribe<&PlayerExplosion::GameOver>(this);
}

void PlayerExplosion::GameOver() {
  if (explosion) engine().Instantiate(explosion, transform().Position(), 0.0f);
  engine().Remove(gameObject);
}

}  // namespace Scripts
