// The main menu's way into the platformer mode.
#pragma once

#include "platform/core/GameScript.h"

class PlayPlatformer : public platform::GameScript {
 public:
  static constexpr const char* kScene = "Platformer";

  // Loads the platformer's scene in place of this one.
  void Play();
  const char* TypeName() const override { return "PlayPlatformer"; }
};
