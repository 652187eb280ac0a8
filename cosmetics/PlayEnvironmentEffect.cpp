// The equipped background's ambient sound.
#include "cosmetics/PlayEnvironmentEffect.h"

#include "cosmetics/CosmeticItem.h"

const CosmeticClip& PlayEnvironmentEffect::ClipOf(const CosmeticItem& item) const {
  return item.audioClip2;
}
