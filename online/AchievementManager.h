// The launch-long queue of achievements earned so far, reported to the games service when told
// to and only while the player is signed in. The first one created in a launch survives scene
// loads; later copies remove themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameScript.h"

class AchievementManager : public platform::GameScript {
 public:
  // Duplicates allowed; never cleared during a launch, so each award reports everything again.
  std::vector<std::string> achievementsToAward;

  void OnCreated() override;

  void AddAchievementToUnlockList(const std::string& id);
  void AwardAchievements();

  const char* TypeName() const override { return "AchievementManager"; }
  void Describe(nlohmann::json& out) const override;

  // The scene's manager for a caller that needs one; when there is none, writes one log line
  // naming what was skipped and gives null.
  static AchievementManager* Find(const std::string& skipped);
};
