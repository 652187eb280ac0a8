// Makes the platforms: one of its templates, picked at random, at the spawner's place every
// TimeBetweenSpawns scaled seconds. The timer starts full, so the first comes on the first frame.
#pragma once

#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Template.h"

class PlatformSpawner : public platform::GameScript {
 public:
  float Timer = 3.0f;
  float TimeBetweenSpawns = 3.0f;
  std::vector<platform::Template> platforms;

  void OnFrame() override;

  const char* TypeName() const override { return "PlatformSpawner"; }
  void Describe(nlohmann::json& out) const override;
};
