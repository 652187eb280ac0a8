// The run's coin payout and its result sentence.
#include "run/DeathScoreShower.h"

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "run/GameManager.h"
#include "saved/Keys.h"

void DeathScoreShower::OnActivated() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) return;
  auto& prefs = engine().prefs();
  earnedCoins = manager->Score() / 10;
  // Set from the balance at the start of the run: coins caught during the run are replaced by
  // the payout, not added to it.
  prefs.WriteInt(saved::kMoney, manager->startMoney() + earnedCoins);
  prefs.WriteInt(saved::kTotalMoney, prefs.ReadInt(saved::kTotalMoney, 0) + earnedCoins);
  ChangeText();
}

void DeathScoreShower::ChangeText() {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) return;
  const int c = engine().prefs().ReadInt(saved::kMoney, 0) - manager->startMoney();
  coins = c == 1 ? "coin!" : "coins!";
  points = manager->Score() == 1 ? "point" : "points";
  if (auto* text = GetComponent<platform::Text>()) {
    text->text = "You got " + std::to_string(manager->Score()) + " " + points + " and " + std::to_string(c) +
                 " " + coins;
  }
  Schedule(&DeathScoreShower::ChangeText, 5.0f);
}
