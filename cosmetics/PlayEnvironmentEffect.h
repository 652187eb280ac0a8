// Plays the equipped background's ambient sound on the sound source of its object, from its
// first frame.
#pragma once

#include "cosmetics/BackgroundSound.h"

class PlayEnvironmentEffect : public BackgroundSound {
 public:
  const char* TypeName() const override { return "PlayEnvironmentEffect"; }

 protected:
  const CosmeticClip& ClipOf(const CosmeticItem& item) const override;
};
