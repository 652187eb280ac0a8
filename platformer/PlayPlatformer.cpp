// Entering the platformer mode.
#include "platformer/PlayPlatformer.h"

#include "platform/core/Engine.h"

void PlayPlatformer::Play() {
  engine().LoadScene(kScene);
}
