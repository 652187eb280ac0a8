// Coin's ends: the coin goes into the saved balance at once, and stays there: the death screen
// adds the run's payout on top.
#include "objects/Coin.h"

#include "keys/Coins.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"

namespace Scripts::FallingObjects {

void Coin::Collect() {
  auto& prefs = engine().prefs();
  prefs.WriteInt(saved::kMoney, saved::AddCoins(prefs.ReadInt(saved::kMoney, 0), 1));
  Effect(consumption);
  Effect(scoreAddText);
  RemoveSelf();
}

void Coin::HitPlayer() {
  Collect();
}
void Coin::Wiped() {
  Collect();
}

void Coin::Floor() {
  Effect(explosion);
  RemoveSelf();
}

}  // namespace Scripts::FallingObjects
