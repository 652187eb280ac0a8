// The coin counter.
#include "run/Money.h"

#include <string>

#include "keys/Keys.h"
#include "platform/core/Engine.h"

void Money::OnActivated() {
  text = GetComponent<platform::Text>();
  UpdateCoins();
  // Once more just after: whatever paid coins in the same activation pass shows too.
  Schedule(&Money::UpdateCoins, 0.01f);
}

void Money::UpdateCoins() {
  if (platform::Text* t = text.Get()) t->text = std::to_string(engine().prefs().ReadInt(saved::kMoney, 0));
}
