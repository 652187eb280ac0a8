// The robot's object and its movement, looked up by the "Player" tag as the control scripts do.
#pragma once

#include "platform/core/Engine.h"
#include "player/MovementScript.h"

namespace player_detail {

inline MovementScript* FindPlayerMovement(platform::Engine& engine) {
  platform::GameObject* player = engine.FindWithTag("Player");
  return player != nullptr ? player->GetComponent<MovementScript>() : nullptr;
}

}  // namespace player_detail
