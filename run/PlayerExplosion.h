// On the player: when the run ends, the robot is replaced by an explosion where it stood.
#pragma once

#include "platform/core/GameScript.h"
#include "platform/core/Template.h"

namespace Scripts {

class PlayerExplosion : public platform::GameScript {
 public:
  platform::Template explosion;

  void OnCreated() override;

  const char* TypeName() const override { return "PlayerExplosion"; }

 private:
  void GameOver();
};

}  // namespace Scripts
