// Muting the whole game: the M key, a controller's top face button (Y / Triangle, free in both
// modes) or the settings page's sound button turn every sound off and on again, without
// touching the stored volumes. The choice is stored and holds in every scene and across
// launches. Keys typed into a text field do not count.
#pragma once

#include "platform/core/GameScript.h"

class SoundMute : public platform::GameScript {
 public:
  static bool Muted();
  // Stores the choice and applies it to the mix at once.
  static void SetMuted(bool muted);
  static void Toggle() { SetMuted(!Muted()); }
  // Counts the changes of this launch, so a label can tell when to read again.
  static int Changes() { return changes_; }

  void OnFirstFrame() override;
  void OnFrame() override;
  const char* TypeName() const override { return "SoundMute"; }

 private:
  static inline int changes_ = 0;
  bool held_ = false;
};
