// Following the run's wipe count on the wipe button.
#include "player/WipeButtonDim.h"

#include "platform/ui/Selectable.h"
#include "run/GameManager.h"

void WipeButtonDim::OnFrame() {
  auto* button = GetComponent<platform::Button>();
  GameManager* manager = GameManager::Instance();
  if (button == nullptr || manager == nullptr) return;
  // The button's disabled tint is the dim look.
  button->interactable = manager->wipes > 0;
}
