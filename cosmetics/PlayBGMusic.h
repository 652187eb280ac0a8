// Plays the equipped background's music on the sound source of its object, from its first frame.
#pragma once

#include "cosmetics/BackgroundSound.h"

class PlayBGMusic : public BackgroundSound {
 public:
  const char* TypeName() const override { return "PlayBGMusic"; }

 protected:
  const CosmeticClip& ClipOf(const CosmeticItem& item) const override;
};
