// Showing a new best on the death screen.
#include "run/NewBestText.h"

#include "platform/ui/Graphic.h"
#include "run/GameManager.h"

void NewBestText::OnCreated() {
  if (GameManager* manager = GameManager::Instance()) {
    manager->SetTheHighscore.Subscribe<&NewBestText::NewBest>(this);
  }
}

void NewBestText::NewBest() {
  if (platform::Text* t = text.Get()) t->text = kText;
}
