// Play time: each saved run adds its duration to the stored "playtime", and the play time of
// this launch goes to the longest-session board. The first counter created in a launch
// survives scene loads; later copies remove themselves.
#pragma once

#include "platform/core/GameScript.h"

class PlaytimeCounter : public platform::GameScript {
 public:
  // Seconds of runs saved since the program started.
  static inline float playtimeThisSession = 0.0f;

  void OnCreated() override;

  // Works with no counter object in the scene.
  static void SavePlaytime(float Timer);

  const char* TypeName() const override { return "PlaytimeCounter"; }
};
