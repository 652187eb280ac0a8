// The equipped background's music.
#include "cosmetics/PlayBGMusic.h"

#include "cosmetics/CosmeticItem.h"

const CosmeticClip& PlayBGMusic::ClipOf(const CosmeticItem& item) const {
  return item.audioClip;
}
