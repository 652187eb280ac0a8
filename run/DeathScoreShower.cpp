// The run's coin payout and its result sentence.
#include "run/DeathScoreShower.h"

#include "keys/Coins.h"
#include "keys/Keys.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "run/GameManager.h"

void DeathScoreShower::OnActivated() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) return;
  auto& prefs = engine().prefs();
  earnedCoins = manager->Score() / 10;
  // Added to the balance as it stands now, so the coins caught during the run (each one already
  // in the balance when it was caught) are kept, and the sentence counts them with the payout.
  prefs.WriteInt(saved::kMoney, saved::AddCoins(prefs.ReadInt(saved::kMoney, 0), earnedCoins));
  prefs.WriteInt(saved::kTotalMoney, saved::AddCoins(prefs.ReadInt(saved::kTotalMoney, 0), earnedCoins));
  ChangeText();
}

void DeathScoreShower::ChangeText() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) return;
  // In 64 bits: a balance near either limit must not wrap the difference.
  const long long c =
      static_cast<long long>(engine().prefs().ReadInt(saved::kMoney, 0)) - manager->startMoney();
  coins = c == 1 ? "coin!" : "coins!";
  points = manager->Score() == 1 ? "point" : "points";
  if (auto* text = GetComponent<platform::Text>()) {
    text->text = "You got " + std::to_string(manager->Score()) + " " + points + " and " + std::to_string(c) +
                 " " + coins;
  }
  Schedule(&DeathScoreShower::ChangeText, 5.0f);
}
