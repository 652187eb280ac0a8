// The wipes counter's text.
#include "objects/WipesText.h"

#include <string>

#include "platform/ui/Graphic.h"
#include "run/GameManager.h"

namespace Scripts::FallingObjects {

void WipesText::OnCreated() {
  text = GetComponent<platform::Text>();
}

// The text is rebuilt from the manager's count each frame, so spending or gaining a wipe needs no
// event; without a text or a manager, nothing is changed.
void WipesText::OnFrame() {
  platform::Text* t = text.Get();
  GameManager* manager = GameManager::Instance();
  if (t == nullptr || manager == nullptr) return;
  if (manager->GameOver()) {
    t->text.clear();
  } else {
    t->text = prefix + std::to_string(manager->wipes);
  }
}

}  // namespace Scripts::FallingObjects
